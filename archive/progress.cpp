// The progress of a run as the meter shows it: a percentage of the archive's total
// uncompressed size, and the repaint of the meter control.
#include "archive/entry_extractor.h"
#include "startup/sfx_header.h"
#include "startup/shared_state.h"

// The meter control's METER_SETPOS message (the meter belongs to the dialog, above this layer).
static const UINT MeterSetPosition = WM_USER + 2;

// floor(done * 100 / total) without a 64-bit product: 100 steps of adding done to a remainder
// kept below total, each wrap of the remainder past total being one percent. Neither the sum
// nor the difference can overflow, since both operands stay below total. A done at or beyond
// the total (or a total of 0) is 100 %.
uint16_t ProgressPercent(uint32_t done, uint32_t total) {
    if (done >= total) return 100;
    uint32_t gap = total - done, remainder = 0;
    uint16_t percent = 0;
    for (int step = 0; step < 100; step++) {
        if (remainder >= gap) {
            remainder -= gap;
            percent++;
        } else {
            remainder += done;
        }
    }
    return percent;
}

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
