// Creates every missing folder of an entry's output path, from the drive or network share
// down; for a folder entry its last component too.
#include "archive/entry_extractor.h"
#include "archive/record_walker.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/paths.h"
#include "base/shared_state.h"
#include "format/path_separator.h"

// The folder of the previous entry, known to exist with all its ancestors. Entries come grouped
// by folder, so most need no test at all; and each test is dear under Wine, where looking up a
// name that may differ in case reads the whole folder (13000 files of a 100 MiB archive spent
// 12 of 28 seconds in those tests before this).
static char KnownFolder[PATH_BUFFER];

void ForgetKnownFolders() {
    KnownFolder[0] = 0;
}

// True when folder is KnownFolder or one of its ancestors (compared exactly, case included).
static bool IsKnownFolder(const char* folder) {
    uint32_t length = TextLength(folder);
    return BytesEqual(folder, KnownFolder, length) && (KnownFolder[length] == 0 || KnownFolder[length] == '\\');
}

bool DriveIsValid(const char* path) {
    const char root[4] = { path[0], ':', '\\', 0 };
    return GetDriveTypeA(root) > DRIVE_NO_ROOT_DIR;
}

// True when folder exists or has been made. Made first and looked up only when that fails:
// under Wine the search took longer than the creation (1.25 times), and in a fresh destination
// nearly every folder is new. "Already exists" needs no search (Windows 95 reports it otherwise
// and gets the search); any other failure is judged by the search, as before.
static bool MakeFolder(const char* folder) {
    if (CreateDirectoryA(folder, 0) || GetLastError() == ERROR_ALREADY_EXISTS) return true;
    return PathExists(folder);
}

// Where folder creation starts: after "\\server\share\" of a network path (the server and the
// share are used as they are), else after a leading separator, else at the first character.
static char* FirstFolderPosition(char* path) {
    char* p = path;
    if (p[0] == '\\' && p[1] == '\\') {
        p += 2;
        while (*p != 0 && !IsSeparator(*p)) p++;   // server
        if (*p != 0) p++;
        while (*p != 0 && !IsSeparator(*p)) p++;   // share
    }
    if (IsSeparator(*p)) p++;
    return p;
}

// Entry assumptions: OutputPath holds the joined output path of the entry; a folder entry's
//   ends in '\'.
// On return: every folder of the path exists (for a file entry all but the file name).
void CreateFolders() {
    char path[PATH_BUFFER];
    CopyText(path, OutputPath, sizeof path);

    bool driveKnown = KnownFolder[1] == ':' && KnownFolder[0] == path[0];
    if (path[0] != 0 && path[1] == ':' && !driveKnown && !DriveIsValid(path)) {
        path[1] = 0;
        wsprintfA(MessageBuffer, CatalogueText(MSG_INVALID_DRIVE), path);
        FatalError(MessageBuffer);
    }

    char* position = FirstFolderPosition(path);
    char* end = FileNamePart(path);
    while (position < end) {
        char* cut = position;
        while (*cut != 0 && !IsSeparator(*cut)) cut++;
        char separator = *cut;
        *cut = 0;
        bool bareDrive = path[1] == ':' && path[2] == 0;
        // An empty component (a doubled separator) names no folder of its own.
        if (cut != position && !bareDrive && !IsKnownFolder(path) && !MakeFolder(path)) {
            wsprintfA(MessageBuffer, CatalogueText(MSG_CANNOT_CREATE_FOLDER), path);
            FatalError(MessageBuffer);
        }
        if (separator == 0) break;
        *cut = '\\';
        position = cut + 1;
    }
    if (end > path) {
        end[-1] = 0;   // the folder without its final separator
        CopyText(KnownFolder, path, sizeof KnownFolder);
    }
}
