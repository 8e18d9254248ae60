// The Browse command: the shell's folder browser, reached through the functions start-up
// loaded from Shell32 (the Browse button exists only when all three were found).
#include "ui/default_folder.h"

#include <shlobj.h>

#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/shared_state.h"
#include "ui/control_ids.h"

namespace {
enum { DISPLAY_NAME_BUFFER = 512 };
}

void BrowseForFolder(HWND dialog) {
    IMalloc* allocator = 0;
    if (!ShellGetMalloc || !ShellBrowseForFolder || !ShellPathFromIdList) return;
    if (ShellGetMalloc((void**)&allocator) != 0 || !allocator) return;

    // Root none: the browser starts at the desktop with nothing preselected.
    char displayName[DISPLAY_NAME_BUFFER];
    BROWSEINFOA browse;
    FillBytes(&browse, 0, sizeof browse);
    browse.hwndOwner = dialog;
    browse.pszDisplayName = displayName;
    browse.lpszTitle = CatalogueText(MSG_BROWSE_TITLE);
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;

    void* chosen = ShellBrowseForFolder(&browse);
    if (chosen) {
        // The Unzip command reads the field back, so the field is what counts.
        if (ShellPathFromIdList(chosen, DestinationFolder))
            SetDlgItemTextA(dialog, IDC_FOLDER_FIELD, DestinationFolder);
        allocator->Free(chosen);
    }
    allocator->Release();
}
