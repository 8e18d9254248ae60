// The progress of a run as the meter shows it: a percentage of the archive's total
// uncompressed size, and the repaint of the meter control.
#include "archive/entry_extractor.h"
#include "archive/progress_percent.h"
#include "base/own_header.h"
#include "base/shared_state.h"

// The meter control's METER_SETPOS message (the meter belongs to the dialog, above this layer).
static const UINT MeterSetPosition = WM_USER + 2;

void SetMeterPosition() {
    SendDlgItemMessageA(MainWindow, IDC_METER, MeterSetPosition,
                        ProgressPercent(BytesDone, SfxHeader.totalUncompressed), 0);
}

// Invalidates the meter (no erase) and repaints the dialog. Without a dialog, or before the
// meter exists, there is nothing to repaint: InvalidateRect of no window would repaint every
// window on the screen.
void RepaintMeter() {
    if (MainWindow == 0) return;
    HWND meter = GetDlgItem(MainWindow, IDC_METER);
    if (meter != 0) InvalidateRect(meter, 0, FALSE);
    UpdateWindow(MainWindow);
}
