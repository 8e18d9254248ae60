#pragma once
#include "base/win.h"
// The main dialog's procedure; start-up runs it from catalogue entry 52.
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
