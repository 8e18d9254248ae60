/*
 * Prepares the start-up state that UI tests need, builds the main dialog from its catalogue
 * template, and polls this process's dialogs for one with a given title.
 */
#include "tests/win32/ui/ui_setup.h"

#include <cstring>

#include "base/catalogue.h"
#include "base/resources.h"
#include "base/shared_state.h"
#include "tests/win32/harness/box_reader.h"
#include "tests/win32/harness/stub_setup.h"
#include "ui/main_dialog.h"
#include "ui/meter.h"

void PrepareUiState() {
    winetest::PrepareStartupState();
    // ProgramInstance doubles as the done flag, so later calls only redo the harness's start-up
    // state and never register the meter class twice.
    if (ProgramInstance) return;
    ProgramInstance = GetModuleHandleA(0);
    RegisterMeterClass(ProgramInstance);
}

HWND CreateMainDialog(bool visible) {
    static char dialogTemplate[MAIN_TEMPLATE_COPY];
    // Only this copy has its style changed, never the catalogue's own text.
    std::memcpy(dialogTemplate, CatalogueText(MSG_MAIN_DIALOG), sizeof dialogTemplate);
    if (!visible) ((DLGTEMPLATE*)dialogTemplate)->style &= ~WS_VISIBLE;
    return CreateDialogIndirectParamA(ProgramInstance, (LPCDLGTEMPLATEA)dialogTemplate, 0, MainDialogProc, 0);
}

bool HasVisibleStyle(HWND window) { return window && (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE); }

std::string TextOf(HWND window) {
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

HWND WaitForDialog(const std::string& title, unsigned ms) {
    DWORD start = GetTickCount();
    // The do-while searches at least once even when ms is 0, then retries every 10 ms until the
    // deadline.
    do {
        for (HWND dialog : winetest::FindDialogs(GetCurrentProcessId()))
            if (TextOf(dialog) == title) return dialog;
        Sleep(10);
    } while (GetTickCount() - start < ms);
    return 0;
}
