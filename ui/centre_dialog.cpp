// Centring shared by the main dialog and the password dialog.
#include "ui/centre_dialog.h"

void CentreDialog(HWND dialog) {
    RECT frame;
    GetWindowRect(dialog, &frame);
    // Integer division truncating toward zero, as C does for int.
    int x = (GetSystemMetrics(SM_CXSCREEN) + frame.left - frame.right) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) + frame.top - frame.bottom) / 2;
    SetWindowPos(dialog, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}
