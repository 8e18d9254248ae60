// Creates every missing folder of a wide output path, from the drive or network share down; for
// a folder entry its last component too. The counterpart of CreateFolders for the names that only
// the wide calls can spell.
#include "archive/entry_names.h"
#include "archive/record_walker.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/shared_state.h"
#include "base/wide_files.h"
#include "base/wide_text.h"

// The folder of the previous wide entry, known to exist with all its ancestors (as in
// CreateFolders: most entries share their folder with the one before).
static WCHAR KnownWideFolder[WIDE_PATH_BUFFER];

void ForgetKnownWideFolders() {
    KnownWideFolder[0] = 0;
}

static bool IsWideSeparator(WCHAR c) { return c == '\\' || c == '/'; }

static uint32_t WideLength(const WCHAR* text) {
    uint32_t n = 0;
    while (text[n] != 0) n++;
    return n;
}

// True when folder is KnownWideFolder or one of its ancestors (compared exactly).
static bool IsKnownWideFolder(const WCHAR* folder) {
    uint32_t length = WideLength(folder);
    return BytesEqual(folder, KnownWideFolder, length * sizeof(WCHAR)) &&
           (KnownWideFolder[length] == 0 || KnownWideFolder[length] == '\\');
}

// Where folder creation starts: after "\\server\share\", else after a leading separator, else at
// the first character.
static WCHAR* FirstFolderPosition(WCHAR* path) {
    WCHAR* p = path;
    if (p[0] == '\\' && p[1] == '\\') {
        p += 2;
        while (*p != 0 && !IsWideSeparator(*p)) p++;   // server
        if (*p != 0) p++;
        while (*p != 0 && !IsWideSeparator(*p)) p++;   // share
    }
    if (IsWideSeparator(*p)) p++;
    return p;
}

// The first character after the last separator (a leading one does not count), as FileNamePart.
static WCHAR* WideFileNamePart(WCHAR* path) {
    for (uint32_t i = WideLength(path); i > 1; --i)
        if (IsWideSeparator(path[i - 1])) return path + i;
    return path;
}

[[noreturn]] static void RefuseFolder(const WCHAR* folder) {
    char shown[PATH_BUFFER];
    ShowableText(folder, shown, sizeof shown);
    wsprintfA(MessageBuffer, CatalogueText(MSG_CANNOT_CREATE_FOLDER), shown);
    FatalError(MessageBuffer);
}

// Entry assumptions: WideOutputPath holds the entry's path; a folder entry's ends in '\'.
// On return: every folder of the path exists (for a file entry all but the file name).
void CreateWideFolders() {
    WCHAR path[WIDE_PATH_BUFFER];
    CopyBytes(path, WideOutputPath, sizeof path);

    bool driveKnown = KnownWideFolder[1] == ':' && KnownWideFolder[0] == path[0];
    if (path[0] != 0 && path[1] == ':' && !driveKnown && !DriveIsValid(DestinationFolder)) {
        char drive[2] = { DestinationFolder[0], 0 };
        wsprintfA(MessageBuffer, CatalogueText(MSG_INVALID_DRIVE), drive);
        FatalError(MessageBuffer);
    }

    WCHAR* position = FirstFolderPosition(path);
    WCHAR* end = WideFileNamePart(path);
    while (position < end) {
        WCHAR* cut = position;
        while (*cut != 0 && !IsWideSeparator(*cut)) cut++;
        WCHAR separator = *cut;
        *cut = 0;
        bool bareDrive = path[1] == ':' && path[2] == 0;
        // An empty component (a doubled separator) names no folder of its own.
        if (cut != position && !bareDrive && !IsKnownWideFolder(path) &&
            WideFiles.fileAttributes(path) == INVALID_FILE_ATTRIBUTES && !WideFiles.createDirectory(path, 0))
            RefuseFolder(path);
        if (separator == 0) break;
        *cut = '\\';
        position = cut + 1;
    }
    if (end > path) {
        end[-1] = 0;   // the folder without its final separator
        CopyBytes(KnownWideFolder, path, sizeof KnownWideFolder);
    }
}
