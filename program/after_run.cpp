/*
 * Decides whether the run command's program starts, and turns the run's result and the start's
 * outcome into the process's exit code.
 */
#include "program/after_run.h"

bool ProgramIsDue(bool hasCommand, bool completeRunDone) { return hasCommand && completeRunDone; }

uint32_t ExitCodeAfterRun(uint32_t runResult, StartOutcome outcome, uint32_t programExit) {
    switch (outcome) {
    case START_FAILED:
        return 2;
    case START_STARTED:
        return 0;
    case START_ENDED:
        return programExit;
    // Any outcome not listed, like START_NOT_DUE, keeps the run's own result.
    case START_NOT_DUE:
    default:
        return runResult;
    }
}
