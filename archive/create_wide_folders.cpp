// Creates every missing folder of a wide output path: the destination folder and its ancestors
// through CreateFolders, as for any entry (they are ANSI, typed or configured), then the folders
// of the entry's name with the wide calls; for a folder entry its last component too.
#include "archive/entry_names.h"
#include "archive/record_walker.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/paths.h"
#include "base/shared_state.h"
#include "base/wide_files.h"
#include "base/wide_text.h"

// The folder of the previous wide entry, known to exist with all its ancestors (as in
// CreateFolders: most entries share their folder with the one before).
static WCHAR KnownWideFolder[WIDE_PATH_BUFFER];

void ForgetKnownWideFolders() {
    KnownWideFolder[0] = 0;
}

// True when folder is KnownWideFolder or one of its ancestors (compared exactly).
static bool IsKnownWideFolder(const WCHAR* folder, uint32_t length) {
    return BytesEqual(folder, KnownWideFolder, length * sizeof(WCHAR)) &&
           (KnownWideFolder[length] == 0 || KnownWideFolder[length] == '\\');
}

[[noreturn]] static void Refuse(int message, const char* name) {
    wsprintfA(MessageBuffer, CatalogueText(message), name);
    FatalError(MessageBuffer);
}

// CreateFolders on OutputPath naming the destination folder alone ("dest\"), then OutputPath as
// it was. A destination that leaves no room for the separator leaves none for any name either.
static void CreateDestinationFolders() {
    uint32_t length = TextLength(DestinationFolder);
    if (length + 2 > sizeof OutputPath) Refuse(MSG_PATH_TOO_LONG, CurrentFileName);
    CopyText(OutputPath, DestinationFolder, sizeof OutputPath);
    if (length != 0) AppendSeparator(OutputPath);
    CreateFolders();
    ShowableText(WideOutputPath, OutputPath, sizeof OutputPath);
}

// Entry assumptions: WideOutputPath holds the entry's path (its name from WideNameStart on, with
//   '\' separators); a folder entry's ends in '\'.
// On return: every folder of the path exists (for a file entry all but the file name).
void CreateWideFolders() {
    CreateDestinationFolders();
    WCHAR path[WIDE_PATH_BUFFER];
    CopyBytes(path, WideOutputPath, sizeof path);
    uint32_t end = 0;
    for (uint32_t i = WideNameStart; path[i] != 0; i++) {
        if (path[i] != '\\') continue;
        end = i;
        path[i] = 0;
        // An empty component (a doubled separator) names no folder of its own.
        if (path[i - 1] != '\\' && !IsKnownWideFolder(path, i) && WideFiles.fileAttributes(path) == INVALID_FILE_ATTRIBUTES &&
            !WideFiles.createDirectory(path, 0)) {
            char shown[PATH_BUFFER];
            ShowableText(path, shown, sizeof shown);
            Refuse(MSG_CANNOT_CREATE_FOLDER, shown);
        }
        path[i] = '\\';
    }
    if (end != 0) {
        path[end] = 0;   // the folder without its final separator
        CopyBytes(KnownWideFolder, path, sizeof KnownWideFolder);
    }
}
