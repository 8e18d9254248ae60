// What the main dialog shows of a run: the status line or the meter, and the abort question.
// It implements the run's hooks (archive/run_hooks.h).
#pragma once
#include "base/win.h"

extern bool MeterVisible;   // the meter has replaced the status line for this run
extern bool RunBusy;        // a run is going on (set by the Unzip command around it)
// The clock the display's changes and its looks at the message queue follow, in milliseconds:
// GetTickCount; the tests replace it to move time by hand.
extern DWORD (*RunDisplayClock)();

// MSG_UNZIPPING with the file-name part of CurrentFileName, into text (at least 300 bytes).
void FormatEntryStatus(char* text);
// Empties the message queue; true when the user asked to abort (a key or a click on the
// dialog) and answered Yes.
bool PollAbort();
