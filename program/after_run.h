// What follows a run of the dialog when the file carries a run command (mksfx --run), and the exit
// code the process ends with. No Windows header: tested natively; main_routine.cpp acts on it.
#pragma once
#include <stdint.h>

#include "shell/start_outcome.h"

// The program starts after a complete run only: every entry unzipped, an entry skipped at an
// overwrite question (No) included. A failed, refused, stopped or cancelled run, and a dialog
// closed without a run, start nothing.
bool ProgramIsDue(bool hasCommand, bool completeRunDone);

// The process's exit code: the run's own result (0 complete or no run, 1 cancelled, 2 failed)
// when nothing was due; 2 when the program could not start; 0 once it started without waiting;
// the program's own exit code after waiting.
uint32_t ExitCodeAfterRun(uint32_t runResult, StartOutcome outcome, uint32_t programExit);
