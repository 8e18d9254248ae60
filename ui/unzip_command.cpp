// The Unzip command of the main dialog and the delayed switch to the progress meter.
//
// A run is called from inside the command and the message queue is pumped between its blocks
// (StopRequested, run_display.cpp), so
// the timer below reaches the dialog while RunExtraction is still working. Small archives start
// with the status line and switch to the meter only when, half a second in, the run is still
// going and less than a third done; large archives and spanned sets show the meter at once.
#include "ui/unzip_command.h"

#include <stdint.h>

#include "archive/record_walker.h"
#include "archive/run_hooks.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/own_header.h"
#include "base/shared_state.h"
#include "ui/default_folder.h"
#include "ui/meter.h"
#include "ui/control_ids.h"
#include "ui/password_dialog.h"
#include "ui/poll_abort.h"
#include "ui/run_display.h"

namespace {

enum {
    METER_TIMER_DELAY = 500,        // milliseconds
    LARGE_ARCHIVE = 0x80000,        // endRecordOffset from which the meter shows at once
    PERCENT_RANGE = 100,
};

UINT_PTR MeterTimer;  // the running meter timer, 0 when none

void EnableUnzip(HWND dialog) { EnableWindow(GetDlgItem(dialog, IDOK), TRUE); }

// Close becomes the default button for good, so Enter after a run does not start another.
void MakeCloseDefault(HWND dialog) {
    SendMessageA(dialog, DM_SETDEFID, IDCANCEL, 0);
    SendDlgItemMessageA(dialog, IDOK, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    SendDlgItemMessageA(dialog, IDCANCEL, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// Shows why the folder text is refused and puts the caret back into the folder field: the
// button that had the focus is disabled while the box is up, so the focus would be lost.
void RefuseFolder(HWND dialog, const char* reason) {
    ShowBox(reason, MB_ICONERROR);
    SendMessageA(dialog, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(dialog, IDC_FOLDER_FIELD), TRUE);
}

// Reads the checkbox and the folder field; false (after its error box) when the folder is unusable.
bool ReadChoices(HWND dialog) {
    OverwriteWithoutPrompt = IsDlgButtonChecked(dialog, IDC_OVERWRITE) == BST_CHECKED;
    // Under --temp the folder made for this run stands; the field only shows it.
    if (!(SfxHeader.flags & SFX_RUN_TEMP) || !RunCommand[0])
        GetDlgItemTextA(dialog, IDC_FOLDER_FIELD, DestinationFolder, sizeof DestinationFolder);
    if (DestinationFolder[0] == 0) {
        RefuseFolder(dialog, CatalogueText(MSG_NO_FOLDER));
        return false;
    }
    if (HasForbiddenSeparator(DestinationFolder)) {
        RefuseFolder(dialog, UnsupportedFolderText);
        return false;
    }
    return true;
}

void ShowMeterInsteadOfStatus(HWND dialog, HWND meter) {
    ShowWindow(GetDlgItem(dialog, IDC_STATUS_LINE), SW_HIDE);
    MeterVisible = true;
    ShowWindow(meter, SW_SHOW);
}

// Resets the meter and chooses between the delayed meter (timer) and the meter from the start.
void PrepareProgress(HWND dialog) {
    MeterVisible = false;
    HWND meter = GetDlgItem(dialog, IDC_METER);
    if (!meter) return;
    SendMessageA(meter, METER_SETPOS, 0, 0);
    SendMessageA(meter, METER_SETRANGE, PERCENT_RANGE, 0);
    if ((int32_t)SfxHeader.endRecordOffset < LARGE_ARCHIVE && !(SfxHeader.flags & SFX_SPANNED))
        MeterTimer = SetTimer(dialog, IDT_METER, METER_TIMER_DELAY, 0);
    if (!MeterTimer) ShowMeterInsteadOfStatus(dialog, meter);
}

void StopMeterTimer(HWND dialog) {
    if (!MeterTimer) return;
    KillTimer(dialog, IDT_METER);
    MeterTimer = 0;
}

void RedrawNow(HWND dialog) {
    InvalidateRect(dialog, 0, FALSE);
    UpdateWindow(dialog);
}

// Fills the meter, then puts the status line back in its band: the result text goes there, and
// a status line left hidden after a meter run would never show it.
void EndProgress(HWND dialog) {
    StopMeterTimer(dialog);
    HWND meter = GetDlgItem(dialog, IDC_METER);
    if (meter) SendMessageA(meter, METER_SETPOS, PERCENT_RANGE, 0);
    RedrawNow(dialog);
    if (meter && MeterVisible) {
        ShowWindow(meter, SW_HIDE);
        ShowWindow(GetDlgItem(dialog, IDC_STATUS_LINE), SW_SHOW);
    }
    RedrawNow(dialog);
    SetDlgItemTextA(dialog, IDC_STATUS_LINE, "");
}

}  // namespace

RunResult LastRunResult;
bool CompleteRunDone;

void OnUnzip(HWND dialog) {
    MakeCloseDefault(dialog);
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    if (!ReadChoices(dialog)) {
        EnableUnzip(dialog);
        return;
    }
    SetDlgItemTextA(dialog, IDC_STATUS_LINE, "");
    if (!PromptForPassword(dialog)) {
        EnableUnzip(dialog);
        return;
    }
    PrepareProgress(dialog);
    StopConfirmed = false;
    RunBusy = true;
    BoxComing = ReportBoxComing;   // every box of the run shows the display as it stands
    RunResult result = RunExtraction();
    BoxComing = 0;
    RunBusy = false;
    LastRunResult = result;
    EndProgress(dialog);

    if (result != RUN_COMPLETE) {
        // The question answered or the error box has already told the user why.
        SetDlgItemTextA(dialog, IDC_STATUS_LINE, CatalogueText(MSG_UNZIP_ABORTED));
        EndDialog(dialog, 1);
        return;
    }
    CompleteRunDone = true;
    if (RunCommand[0]) {
        // The program starts once the dialog has gone (main_routine.cpp): no window of ours
        // stays on screen while it runs.
        EndDialog(dialog, 1);
        return;
    }
    wsprintfA(MessageBuffer, CatalogueText(MSG_FILES_UNZIPPED), FilesDone);
    SetDlgItemTextA(dialog, IDC_STATUS_LINE, MessageBuffer);
    if (AutoMode)
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    else
        ShowBox(MessageBuffer, MB_OK);
    EnableUnzip(dialog);
}

INT_PTR OnMeterTimer(HWND dialog, WPARAM timerId) {
    if (timerId != IDT_METER) return FALSE;
    // A question box of the run is open: try again at the next tick, after it has gone.
    if (GetLastActivePopup(dialog) != dialog) return TRUE;
    StopMeterTimer(dialog);
    HWND meter = GetDlgItem(dialog, IDC_METER);
    if (!meter || !RunBusy || BytesDone >= SfxHeader.totalUncompressed / 3) return TRUE;
    ShowMeterInsteadOfStatus(dialog, meter);
    InvalidateRect(meter, 0, FALSE);
    return TRUE;
}
