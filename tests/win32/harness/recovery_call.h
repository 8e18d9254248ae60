// Runs stub code that may end in FatalError or ReturnToRecoveryPoint, the way start-up and an
// extraction run do: with a recovery point armed around it. Needs sfxcore.
#pragma once
#include <utility>

namespace winetest {

// Calls fn(context) with a fresh recovery point active; returns 0 when fn returned, else the
// code delivered to the point (2 for FatalError). The previously active point is restored.
// A jump back skips the destructors of everything between, so fn should own nothing that needs one.
int CallWithRecoveryPoint(void (*fn)(void*), void* context);

template <typename F>
int CallWithRecoveryPoint(F&& f) {
    return CallWithRecoveryPoint([](void* c) { (*static_cast<std::remove_reference_t<F>*>(c))(); }, &f);
}

}  // namespace winetest
