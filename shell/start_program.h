// Starting the run command's program after a complete run, and waiting for it.
#pragma once
#include <stdint.h>

#include "base/win.h"
#include "shell/start_outcome.h"

// Starts the program at path (a full path: no search of PATH or of any folder) with arguments
// passed on as written and folder as its working folder, shown normally. On the NT family
// through ShellExecuteEx, so that a program that asks for administrator rights gets the
// elevation prompt; where that is missing or on Windows 95, 98 and Me, through CreateProcessA.
// With wait, waits for the program and, from Windows 2000 on, for the programs it starts (a job
// object), and *exitCode gets the program's exit code. A program that cannot be started gets a
// box that names it with the system's reason: START_FAILED.
StartOutcome StartProgram(const char* path, const char* arguments, const char* folder, bool wait, DWORD* exitCode);
