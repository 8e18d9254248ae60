// Recovery points: where a fatal error or an abort returns to, with a small code.
// Two exist: the start-up point (armed by the main routine) and the run's point (armed by
// RunExtraction while a run lasts). The jump abandons everything in between without clean-up;
// __builtin_setjmp/__builtin_longjmp do exactly that without any library.
#pragma once

struct RecoveryPoint {
    void* jumpBuffer[5];
};

enum RecoveryCode {
    RECOVERY_ARMED = 0,      // the point was just armed
    RECOVERY_CANCEL = 1,     // Cancel at the overwrite question
    RECOVERY_FATAL = 2,      // FatalError
    RECOVERY_STOP = 3,       // the user stopped: Yes to the abort question, Abort or Cancel in the disk dialogue
};

extern RecoveryPoint* ActiveRecoveryPoint;
extern int RecoveryCodeDelivered;

// Arms point and makes it the active one. Evaluates to 0 when armed, and to the delivered code
// when control comes back to it. Must be used directly in the function that owns the point.
#define ARM_RECOVERY_POINT(point) \
    (ActiveRecoveryPoint = &(point), __builtin_setjmp((point).jumpBuffer) ? RecoveryCodeDelivered : 0)

// Returns to the active point with code, without a message.
[[noreturn]] void ReturnToRecoveryPoint(int code);
