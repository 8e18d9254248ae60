// The password prompt: asks for the archive's password before a run, from the second packed
// dialog template, and keeps what was typed as StoredPassword.
//
// The password lives in exactly one place of ours: the StoredPassword block (and, while the
// dialog is open, the edit control). The stack copy read from the field and every released
// block are wiped with zeros before they are given up, so no stale copy stays in memory.
#include "ui/password_dialog.h"

#include <stdint.h>

#include "base/bytes.h"
#include "base/errors.h"
#include "base/resources.h"
#include "base/shared_state.h"
#include "ui/centre_dialog.h"
#include "ui/control_ids.h"
#include "format/sfx_header.h"

namespace {

enum { PASSWORD_MAX = SFX_PASSWORD_MAX, PASSWORD_FIELD_BUFFER = PASSWORD_MAX + 1 };

// Zero fill that the compiler may not drop, although the bytes are never read again.
void Wipe(void* bytes, uint32_t n) {
    volatile uint8_t* p = (volatile uint8_t*)bytes;
    while (n--) *p++ = 0;
}

void ReleaseStoredPassword() {
    if (!StoredPassword) return;
    Wipe(StoredPassword, TextLength(StoredPassword));
    LocalFree(StoredPassword);
    StoredPassword = 0;
}

// OK: an empty field changes nothing and keeps the dialog open. Otherwise the previous password
// is released and the typed one (at most 254 characters) takes its place in a block of its own.
void OnPasswordOk(HWND dialog) {
    char typed[PASSWORD_FIELD_BUFFER];
    uint32_t length = GetDlgItemTextA(dialog, IDC_PASSWORD_FIELD, typed, sizeof typed);
    if (length > 0) {
        ReleaseStoredPassword();
        // A failed allocation leaves StoredPassword null and the dialog open for another try.
        StoredPassword = (char*)LocalAlloc(LPTR, length + 1);
        if (StoredPassword) {
            CopyBytes(StoredPassword, typed, length + 1);
            EndDialog(dialog, 1);
        }
    }
    Wipe(typed, sizeof typed);
}

INT_PTR OnPasswordSetFont(HWND dialog) {
    HWND field = FarEastFont ? GetDlgItem(dialog, IDC_PASSWORD_FIELD) : 0;
    if (field) SendMessageA(field, WM_SETFONT, (WPARAM)FarEastFont, TRUE);
    return FALSE;
}

INT_PTR OnPasswordInit(HWND dialog) {
    if (FarEastFont) SendMessageA(dialog, WM_SETFONT, (WPARAM)FarEastFont, TRUE);
    CentreDialog(dialog);
    return TRUE;  // focus to the edit field, the first tab stop
}

INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFONT:
        return OnPasswordSetFont(dialog);
    case WM_INITDIALOG:
        return OnPasswordInit(dialog);
    case WM_COMMAND:
        if (wParam == IDOK) {
            OnPasswordOk(dialog);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

bool PromptForPassword(HWND owner) {
    if (!PasswordNeeded) return true;
    uint8_t* work = (uint8_t*)LocalAlloc(LPTR, PASSWORD_TEMPLATE_BUFFER);
    if (!work) FatalError(NoMemoryForResourcesText);
    UnpackPasswordTemplate(work);

    // The dialog runs from a locked global copy of the template, as the main dialog does.
    INT_PTR result = 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, PASSWORD_TEMPLATE_BUFFER);
    void* dialogTemplate = block ? GlobalLock(block) : 0;
    if (dialogTemplate) {
        CopyBytes(dialogTemplate, work, PASSWORD_TEMPLATE_BUFFER);
        result = DialogBoxIndirectParamA(ProgramInstance, (LPCDLGTEMPLATEA)dialogTemplate, owner,
                                         PasswordDialogProc, 0);
        GlobalUnlock(block);
    }
    if (block) GlobalFree(block);
    LocalFree(work);
    // A dialog that could not be created (-1) counts as cancelled.
    return result == 1;
}

void ForgetStoredPassword() { ReleaseStoredPassword(); }
