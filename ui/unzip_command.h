#pragma once
#include "archive/record_walker.h"
#include "base/win.h"

// The result of the last run of this dialog (RUN_COMPLETE when none ran): the program's result.
extern RunResult LastRunResult;
// A run of this dialog reached its end (RUN_COMPLETE): the run command's program is due.
extern bool CompleteRunDone;
// The main dialog's Unzip command (1): folder checks, password, progress display, one run.
void OnUnzip(HWND dialog);
// WM_TIMER of the main dialog: switches from the status line to the meter once per run.
INT_PTR OnMeterTimer(HWND dialog, WPARAM timerId);
