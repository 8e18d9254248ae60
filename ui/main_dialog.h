#pragma once
#include "base/win.h"
// The main dialog's procedure; start-up runs it from the MSG_MAIN_DIALOG template.
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
