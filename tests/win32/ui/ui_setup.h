// Test support: the state start-up leaves behind before it shows the main dialog, so the
// dialog's parts can be exercised inside a test program.
#pragma once
#include <string>

#include "base/win.h"

// The harness's start-up state plus what the dialog needs: ProgramInstance and the meter class.
// Idempotent.
void PrepareUiState();
// Creates the main dialog from catalogue entry 52, modeless, as start-up would show it, or
// without mapping it on the screen. (Under Wine without a window manager every visible top-level
// window that goes away costs two seconds, so tests show only what they must.)
HWND CreateMainDialog(bool visible = false);
// True when the window itself is marked visible, whether or not its parent is shown.
bool HasVisibleStyle(HWND window);
// The text of a window of this process.
std::string TextOf(HWND window);
// A visible dialog of this process with exactly this title, waited for up to ms milliseconds;
// 0 when none came.
HWND WaitForDialog(const std::string& title, unsigned ms = 10000);
