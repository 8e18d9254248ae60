/*
 * Runs a callback under a freshly armed recovery point, then restores the previous point.
 */
#include "tests/win32/harness/recovery_call.h"

#include "base/recovery.h"

namespace winetest {

int CallWithRecoveryPoint(void (*fn)(void*), void* context) {
    RecoveryPoint* volatile previous = ActiveRecoveryPoint;  // survives the jump back
    RecoveryPoint point;
    int code = ARM_RECOVERY_POINT(point);
    if (code == 0) fn(context);
    // Restored after both a normal return and a jump back.
    ActiveRecoveryPoint = previous;
    return code;
}

}  // namespace winetest
