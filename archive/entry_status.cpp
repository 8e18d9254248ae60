// The status line's "Unzipping name" text of the entry being written.
#include "archive/entry_extractor.h"
#include "archive/record_walker.h"
#include "base/catalogue.h"
#include "base/paths.h"
#include "base/shared_state.h"

enum { STATUS_TEXT_SIZE = 300 };

void FormatEntryStatus(char* text) {
    wsprintfA(text, CatalogueText(MSG_UNZIPPING), FileNamePart(CurrentFileName));
}

// Once the meter is visible it shows the same text itself; before the dialog (or its status
// line) exists there is nothing to write to.
void ShowEntryStatus() {
    if (MeterVisible) return;
    HWND line = MainWindow != 0 ? GetDlgItem(MainWindow, IDC_STATUS_LINE) : 0;
    if (line == 0) return;
    char text[STATUS_TEXT_SIZE];
    FormatEntryStatus(text);
    SetWindowTextA(line, text);
    InvalidateRect(line, 0, FALSE);
}
