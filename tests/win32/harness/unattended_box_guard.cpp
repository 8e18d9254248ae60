// Linked into every test program by add_wine_gtest: keeps a program from waiting for ever on a
// box that no test scripted (a fault in the code under test, or a test that forgot its
// BoxAnswerer). A box of this process that stays open for GRACE_MS while no BoxAnswerer runs
// fails the running test and is answered with DefaultButton.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "tests/win32/harness/box_answerer.h"

namespace winetest {
namespace {

enum { POLL_MS = 100, GRACE_MS = 1500 };

void GuardUnattendedBoxes() {
    std::map<HWND, DWORD> firstSeen;
    for (;;) {
        Sleep(POLL_MS);
        std::map<HWND, DWORD> stillOpen;
        for (HWND window : FindDialogs(GetCurrentProcessId())) {
            DWORD since = firstSeen.count(window) ? firstSeen[window] : GetTickCount();
            stillOpen[window] = since;
            if (ActiveAnswerers > 0 || GetTickCount() - since < GRACE_MS) continue;
            BoxSeen box = ReadBox(window);
            box.pressed = DefaultButton(box);
            box.expected = false;
            ADD_FAILURE() << "a box nobody answered: " << Describe(box);
            PressButton(window, box.pressed);
            stillOpen.erase(window);
        }
        firstSeen.swap(stillOpen);
    }
}

struct GuardStarter {
    GuardStarter() { std::thread(GuardUnattendedBoxes).detach(); }
} StartGuard;

}  // namespace
}  // namespace winetest
