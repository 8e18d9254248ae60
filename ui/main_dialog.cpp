// The main dialog: the program's only window. Its procedure is a dispatch table over the four
// messages it handles; everything else is left to the default dialog handling (FALSE).
// The Unzip command and the delayed meter live in unzip_command.cpp.
#include "ui/main_dialog.h"

#include "shell/archiver.h"
#include "shell/help.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/paths.h"
#include "base/own_header.h"
#include "base/shared_state.h"
#include "ui/centre_dialog.h"
#include "ui/default_folder.h"
#include "ui/poll_abort.h"
#include "ui/run_display.h"
#include "ui/unzip_command.h"
#include "ui/control_ids.h"

namespace {

enum { INTRO_NAME_MAX = 24, FOLDER_FIELD_LIMIT = 260 };

// The far-eastern font goes to the intro text and the status line only; every other control
// keeps the template font. During creation the controls do not exist yet, hence the checks.
INT_PTR OnSetFont(HWND dialog) {
    if (!FarEastFont) return FALSE;
    static const int fontControls[] = {IDC_INTRO_TEXT, IDC_STATUS_LINE};
    for (int id : fontControls) {
        HWND control = GetDlgItem(dialog, id);
        if (control) SendMessageA(control, WM_SETFONT, (WPARAM)FarEastFont, TRUE);
    }
    return FALSE;
}

// Intro text: MSG_INTRO with the program's file name, or with MSG_THIS_FILE when the name is
// too long for the two lines of the intro.
void ShowIntroText(HWND dialog, char* name) {
    const char* shown = TextLength(name) > INTRO_NAME_MAX ? CatalogueText(MSG_THIS_FILE) : name;
    wsprintfA(MessageBuffer, CatalogueText(MSG_INTRO), shown);
    SetDlgItemTextA(dialog, IDC_INTRO_TEXT, MessageBuffer);
}

// Title "Brovik Self-Extractor - name" (the whole name), or the caption under SFX_CAPTION_TITLE.
void ShowTitle(HWND dialog, const char* name) {
    wsprintfA(MessageBuffer, "%s - %s", AppTitle, name);
    SetWindowTextA(dialog, MessageBuffer);
    if (SfxHeader.flags & SFX_CAPTION_TITLE)
        SetWindowTextA(dialog, Caption[0] ? Caption : CatalogueText(MSG_SETUP_TITLE));
}

INT_PTR OnInitDialog(HWND dialog) {
    if (FarEastFont) SendMessageA(dialog, WM_SETFONT, (WPARAM)FarEastFont, TRUE);
    CentreDialog(dialog);
    if (!ShellBrowseForFolder || !ShellGetMalloc || !ShellPathFromIdList || !VersionAtLeast4)
        DestroyWindow(GetDlgItem(dialog, IDC_BROWSE_BUTTON));
    CheckDlgButton(dialog, IDC_OVERWRITE, OverwriteWithoutPrompt ? BST_CHECKED : BST_UNCHECKED);
    HWND meter = GetDlgItem(dialog, IDC_METER);
    if (meter) ShowWindow(meter, SW_HIDE);
    RunBusy = false;

    char* name = FileNamePart(SelfPath);
    ShowIntroText(dialog, name);
    ShowTitle(dialog, name);

    SendDlgItemMessageA(dialog, IDC_FOLDER_FIELD, EM_LIMITTEXT, FOLDER_FIELD_LIMIT, 0);
    ChooseInitialFolder();
    SetDlgItemTextA(dialog, IDC_FOLDER_FIELD, DestinationFolder);
    if ((SfxHeader.flags & SFX_RUN_TEMP) && RunCommand[0]) {
        // --temp: the folder made for this run is shown and cannot be changed.
        EnableWindow(GetDlgItem(dialog, IDC_FOLDER_FIELD), FALSE);
        DestroyWindow(GetDlgItem(dialog, IDC_BROWSE_BUTTON));
    }
    MainWindow = dialog;
    ShowWindow(GetDlgItem(dialog, IDC_RESERVED_CHECK), SW_HIDE);
    SetDlgItemTextA(dialog, IDC_STATUS_LINE, "");
    if (AutoMode) PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    SetForegroundWindow(dialog);
    SetActiveWindow(dialog);
    return TRUE;  // focus to the first tab stop, the folder field
}

// Commands count only with notification code 0: the whole parameter must equal the id.
INT_PTR OnCommand(HWND dialog, WPARAM command) {
    switch (command) {
    case IDOK:
        OnUnzip(dialog);
        return TRUE;
    case IDCANCEL:
        // During a run every way of closing the window arrives here (Alt+F4, the title bar, the
        // system menu and the taskbar through WM_CLOSE): it asks, as a click on Close does, and
        // the run ends itself at its next block after Yes.
        if (RunBusy) {
            if (AskToStop()) StopConfirmed = true;
            return TRUE;
        }
        EndDialog(dialog, 1);
        return TRUE;
    case IDC_HELP_BUTTON:
        ShowHelp();
        return TRUE;
    case IDC_ABOUT_BUTTON:
        ShowBox(CatalogueText(MSG_ABOUT), MB_OK);
        return TRUE;
    case IDC_ARCHIVER_BUTTON:
        if (HandToArchiver()) EndDialog(dialog, 1);
        return TRUE;
    case IDC_BROWSE_BUTTON:
        BrowseForFolder(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFONT:
        return OnSetFont(dialog);
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_COMMAND:
        return OnCommand(dialog, wParam);
    case WM_TIMER:
        return OnMeterTimer(dialog, wParam);
    default:
        return FALSE;
    }
}
