// What the main dialog shows of a run, through the hooks the extraction calls (run_hooks.h):
// the status line names the entry being written until the meter replaces it; the meter follows
// BytesDone; the message queue is looked at between blocks so that the dialog stays alive and a
// key press or a click can stop the run.
//
// The display follows the clock, not the entries or the bytes: it changes at most once per
// UPDATE_INTERVAL_MS, and only where something changed (a new entry, another percentage). The
// first entry of a run shows at once, and so does everything held back when a box is about to
// appear (ReportBoxComing); the final state is the Unzip command's (EndProgress). Under Wine
// every change is several round trips to the server and to X: showing every entry and every
// 64 KiB made an -auto run of 13,290 files (288 MB) take 9.2 s instead of 7.0 s; a few hundred
// changes look the same to the person watching.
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

enum {
    UPDATE_INTERVAL_MS = 50,
    POLL_INTERVAL_MS = 10,
    STATUS_TEXT_SIZE = 300,
    NO_PERCENT = 0xFFFF,   // the meter has not been set in this run
};

DWORD SystemClock() { return GetTickCount(); }

// When the display may next change. Compared by subtraction, so that it stays right when the
// tick count wraps.
DWORD NextUpdateAt;

// "Unzipping NAME" of the last entry started, and whether the display has shown that entry (in
// the status line, or in the meter's own text).
char EntryStatus[STATUS_TEXT_SIZE];
bool EntryShown;

// The position this run last gave the meter.
uint32_t MeterPercent;

// When the message queue is next looked at. Under Wine every look is a round trip to the
// server (about 23 microseconds); done for every 2048-byte block it more than doubled the time
// of a 290 MB entry (5.7 s against 2.4 s). Once per 10 milliseconds keeps the dialog as
// responsive to a key, a click, its timer and its paints.
DWORD NextPollAt;

bool Reached(DWORD moment) { return (int32_t)(RunDisplayClock() - moment) >= 0; }

// The meter repaints itself at once when its position is set, text included (it reads
// CurrentFileName while painting).
bool ShowOnMeter() {
    uint32_t percent = ProgressPercent(BytesDone, SfxHeader.totalUncompressed);
    if (percent == MeterPercent && EntryShown) return false;
    HWND meter = GetDlgItem(MainWindow, IDC_METER);
    if (meter == 0) return false;
    MeterPercent = percent;
    EntryShown = true;
    SendMessageA(meter, METER_SETPOS, percent, 0);
    return true;
}

bool ShowOnStatusLine() {
    if (EntryShown) return false;
    HWND line = GetDlgItem(MainWindow, IDC_STATUS_LINE);
    if (line == 0) return false;
    EntryShown = true;
    SetWindowTextA(line, EntryStatus);   // the control repaints itself
    return true;
}

// Shows whatever changed since the last change of the display; the next one may come
// UPDATE_INTERVAL_MS after this one, if this one changed anything. Without a dialog there is
// nothing to show.
void ShowChanges() {
    if (MainWindow == 0) return;
    bool changed = MeterVisible ? ShowOnMeter() : ShowOnStatusLine();
    if (changed) NextUpdateAt = RunDisplayClock() + UPDATE_INTERVAL_MS;
}

}  // namespace

DWORD (*RunDisplayClock)() = SystemClock;

// The first change and the first look at the queue are due at once.
void ReportRunStarted() {
    NextUpdateAt = NextPollAt = RunDisplayClock();
    EntryShown = true;
    MeterPercent = NO_PERCENT;
}

void FormatEntryStatus(char* text) {
    wsprintfA(text, CatalogueText(MSG_UNZIPPING), FileNamePart(CurrentFileName));
}

// The status text is made now, while CurrentFileName names this entry: by the time it shows,
// the walk may have read the next entry's name.
void ReportEntryStarted() {
    FormatEntryStatus(EntryStatus);
    EntryShown = false;
    if (Reached(NextUpdateAt)) ShowChanges();
}

void ReportBytesDone() {
    if (Reached(NextUpdateAt)) ShowChanges();
}

void ReportBoxComing() {
    ShowChanges();
}

// At most once per 10 ms (the first block of a run always).
bool StopRequested() {
    if (!Reached(NextPollAt)) return false;
    NextPollAt = RunDisplayClock() + POLL_INTERVAL_MS;
    return PollAbort();
}
