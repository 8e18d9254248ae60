#pragma once
#include "base/win.h"
// The main dialog's Unzip command (1): folder checks, password, progress display, one run.
void OnUnzip(HWND dialog);
// WM_TIMER of the main dialog: switches from the status line to the meter once per run.
INT_PTR OnMeterTimer(HWND dialog, WPARAM timerId);
