#pragma once
#include "base/win.h"
// Moves a dialog to the middle of the screen without resizing or activating it.
void CentreDialog(HWND dialog);
