// Keeps the dialog alive during a run and turns the user's key presses and clicks on it into
// the question whether to abort.
#include "ui/poll_abort.h"
#include "ui/run_display.h"

#include "base/catalogue.h"
#include "base/errors.h"
#include "base/shared_state.h"

enum { KEY_RELEASED_BIT = 0x80000000 };

static bool IsDialogWindow(HWND window) {
    return MainWindow != 0 && (window == MainWindow || GetParent(window) == MainWindow);
}

bool StopConfirmed;

bool AskToStop() {
    return ShowBox(CatalogueText(MSG_ABORT_QUESTION), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// Empties the thread's queue. Mouse movement shows the wait cursor; key presses and left clicks
// aimed at the dialog or its controls never reach them but ask MSG_ABORT_QUESTION and answer at
// once (later messages stay queued); those aimed elsewhere are dropped. Everything else, timers
// and paints included, is dispatched; a Close reaching the dialog that way (Alt+F4, the title
// bar, the system menu, the taskbar) asks the question in the dialog's Cancel command and leaves
// StopConfirmed behind. False when the queue is empty.
bool PollAbort() {
    MSG message;
    while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) {
        switch (message.message) {
        case WM_SETCURSOR:
        case WM_NCMOUSEMOVE:
        case WM_MOUSEMOVE:
            SetCursor(WaitCursor);
            break;
        case WM_CHAR:
            if ((message.lParam & KEY_RELEASED_BIT) == 0) break;
            [[fallthrough]];   // a character of a released key counts as a key press
        case WM_VKEYTOITEM:
        case WM_KEYDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (IsDialogWindow(message.hwnd)) return AskToStop();
            break;
        default:
            TranslateMessage(&message);
            DispatchMessageA(&message);
            if (StopConfirmed) return true;
        }
    }
    return false;
}
