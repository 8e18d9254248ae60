// What the main dialog shows of a run, through the hooks the extraction calls (run_hooks.h):
// the status line names the entry being written until the meter replaces it; the meter follows
// BytesDone; the message queue is looked at between blocks so that the dialog stays alive and a
// key press or a click can stop the run.
#include "ui/run_display.h"

#include "archive/progress_percent.h"
#include "archive/record_walker.h"
#include "archive/run_hooks.h"
#include "base/catalogue.h"
#include "base/own_header.h"
#include "base/paths.h"
#include "base/shared_state.h"
#include "ui/control_ids.h"
#include "ui/meter.h"

bool MeterVisible;
bool RunBusy;

namespace {

enum { REPAINT_INTERVAL = 65536, POLL_INTERVAL_MS = 10, STATUS_TEXT_SIZE = 300 };

// BytesDone at the last repaint. The distance since then is taken by subtraction, so that it
// stays right when BytesDone wraps past 4 GiB.
uint32_t LastRepaintAt;

// When the message queue is next looked at. Under Wine every look is a round trip to the
// server (about 23 microseconds); done for every 2048-byte block it more than doubled the time
// of a 290 MB entry (5.7 s against 2.4 s). Once per 10 milliseconds keeps the dialog as
// responsive to a key, a click, its timer and its paints.
DWORD NextPollAt;

void SetMeterPosition() {
    SendDlgItemMessageA(MainWindow, IDC_METER, METER_SETPOS, ProgressPercent(BytesDone, SfxHeader.totalUncompressed), 0);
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

}  // namespace

// The first progress report counts from 0 and the first written block looks at the queue.
void ReportRunStarted() {
    LastRepaintAt = 0;
    NextPollAt = GetTickCount();
}

void FormatEntryStatus(char* text) {
    wsprintfA(text, CatalogueText(MSG_UNZIPPING), FileNamePart(CurrentFileName));
}

// Once the meter is visible it shows the same text itself; before the dialog (or its status
// line) exists there is nothing to write to.
void ReportEntryStarted() {
    if (MeterVisible) return;
    HWND line = MainWindow != 0 ? GetDlgItem(MainWindow, IDC_STATUS_LINE) : 0;
    if (line == 0) return;
    char text[STATUS_TEXT_SIZE];
    FormatEntryStatus(text);
    SetWindowTextA(line, text);
    InvalidateRect(line, 0, FALSE);
}

// The meter and the dialog are repainted at most once per 64 KiB of output, however the blocks
// fall.
void ReportBytesDone() {
    if (BytesDone - LastRepaintAt < REPAINT_INTERVAL) return;
    LastRepaintAt = BytesDone;
    if (MeterVisible) SetMeterPosition();
    RepaintMeter();
}

void ReportQuestionComing() {
    if (!MeterVisible) return;
    SetMeterPosition();
    RepaintMeter();
}

// At most once per 10 ms (the first block of a run always).
bool StopRequested() {
    DWORD now = GetTickCount();
    if ((int32_t)(now - NextPollAt) < 0) return false;
    NextPollAt = now + POLL_INTERVAL_MS;
    return PollAbort();
}
