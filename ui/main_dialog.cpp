// Placeholder until the main dialog lands: ends at once, so start-up shows no window.
#include "ui/main_dialog.h"

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) EndDialog(dialog, 1);
    return FALSE;
}
