// The abort question of a run and how the dialog reaches it (PollAbort is in run_display.h).
#pragma once

// The user answered Yes to the abort question that the dialog's Cancel command asked during a
// run; the Unzip command clears it before each run.
extern bool StopConfirmed;
// MSG_ABORT_QUESTION with Yes and No, No the default; true for Yes.
bool AskToStop();
