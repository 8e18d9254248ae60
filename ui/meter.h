#pragma once
#include "base/win.h"
// The "Meter" progress bar control.
enum {
    METER_SETRANGE = WM_USER,
    METER_GETRANGE = WM_USER + 1,
    METER_SETPOS = WM_USER + 2,
    METER_GETPOS = WM_USER + 3,
};
void RegisterMeterClass(HINSTANCE instance);
