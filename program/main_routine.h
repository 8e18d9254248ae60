// The main routine: prepares the shared state, checks the file, answers the command line, runs
// the main dialog and releases everything. Returns the process result: 0 unzipped or nothing
// asked, 1 cancelled by the user, 2 failed or the file refused.
#pragma once
#include "base/win.h"

int MainRoutine(HINSTANCE instance, HINSTANCE unused, char* tail, int unusedShow);
