// The main routine: prepares the shared state, checks the file, answers the command line, runs
// the main dialog and releases everything. Returns the process result, always 0.
#pragma once
#include "base/win.h"

int MainRoutine(HINSTANCE instance, HINSTANCE unused, char* tail, int unusedShow);
