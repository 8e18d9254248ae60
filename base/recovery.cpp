// The jump back to the active recovery point. The point's owner armed it with
// ARM_RECOVERY_POINT (recovery.h) in a function that is still running, so the jump only
// abandons frames above it; nothing is cleaned up on the way.
#include "base/recovery.h"

RecoveryPoint* ActiveRecoveryPoint;
int RecoveryCodeDelivered;

void ReturnToRecoveryPoint(int code) {
    RecoveryCodeDelivered = code;
    __builtin_longjmp(ActiveRecoveryPoint->jumpBuffer, 1);
}
