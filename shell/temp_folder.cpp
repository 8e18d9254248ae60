// The --temp folder: made with a name nobody else holds, removed with a walk that never leaves it.
// The decisions (the name, what each found thing gets) are in temp_folder_rules.cpp.
//
// The walk works on ANSI names: a file unzipped under a name outside the system's ANSI code page
// (through the wide calls) is not found by it and stays behind with its folder.
#include "shell/temp_folder.h"

#include "base/bytes.h"
#include "base/paths.h"
#include "shell/temp_folder_rules.h"

namespace {

enum {
    NAME_TRIES = 100,
    REMOVAL_TRIES = 10,     // whole walks, with a pause between them: about 5 s for files in use
    REMOVAL_PAUSE_MS = 500,
    WALK_BUFFER = 2 * PATH_BUFFER,
};

typedef BOOL (WINAPI* MoveFileExFn)(LPCSTR, LPCSTR, DWORD);

// What a walk does with each thing: delete it now, or mark it for deletion at the next restart.
enum WalkMode { WALK_DELETE, WALK_MARK };

MoveFileExFn MarkForRestart;  // MoveFileExA on the NT family, else 0

void RemoveOne(const char* path, RemovalStep step, uint32_t attributes, WalkMode mode) {
    if (mode == WALK_MARK) {
        MarkForRestart(path, 0, MOVEFILE_DELAY_UNTIL_REBOOT);
        return;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    if (step == REMOVAL_DELETE_FILE) {
        DeleteFileA(path);
        return;
    }
    // A folder, or a link or junction to a folder: RemoveDirectoryA removes a link itself and
    // never touches its target, empty or not. (Wine 8 shows a Unix symbolic link to a folder as
    // such a link but refuses to remove it while its target holds files: the link then stays,
    // and with it the folder.)
    RemoveDirectoryA(path);
}

// Walks the folder at path (length characters, room for WALK_BUFFER) depth first, children
// before their folder.
void WalkFolder(char* path, uint32_t length, WalkMode mode) {
    if (length + 4 >= WALK_BUFFER) return;
    CopyText(path + length, "\\*.*", WALK_BUFFER - length);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    path[length] = 0;
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        RemovalStep step = ChooseRemovalStep(found.cFileName, found.dwFileAttributes);
        if (step == REMOVAL_SKIP) continue;
        uint32_t nameLength = TextLength(found.cFileName);
        if (length + 1 + nameLength >= WALK_BUFFER) continue;
        path[length] = '\\';
        CopyText(path + length + 1, found.cFileName, WALK_BUFFER - length - 1);
        if (step == REMOVAL_DESCEND) WalkFolder(path, length + 1 + nameLength, mode);
        RemoveOne(path, step, found.dwFileAttributes, mode);
        path[length] = 0;
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// One walk over folder and then the folder itself.
void WalkAndRemove(const char* folder, WalkMode mode) {
    char path[WALK_BUFFER];
    CopyText(path, folder, WALK_BUFFER);
    TrimTrailingSeparator(path);
    WalkFolder(path, TextLength(path), mode);
    RemoveOne(path, REMOVAL_DESCEND, GetFileAttributesA(path), mode);
}

bool FolderIsGone(const char* folder) { return GetFileAttributesA(folder) == INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool CreateTempFolder(char* folder) {
    char tempPath[PATH_BUFFER];
    DWORD n = GetTempPathA(PATH_BUFFER, tempPath);
    if (n == 0 || n >= PATH_BUFFER) return false;
    uint32_t number = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (int i = 0; i < NAME_TRIES; ++i, ++number) {
        if (!ComposeTempFolderName(tempPath, number, folder, PATH_BUFFER)) return false;
        if (CreateDirectoryA(folder, 0)) return true;
        // Taken (Windows 95 reports that as access denied): the next number. Anything else ends it.
        if (GetFileAttributesA(folder) == INVALID_FILE_ATTRIBUTES) break;
    }
    folder[0] = 0;
    return false;
}

void RemoveTempFolder(const char* folder) {
    if (!folder[0]) return;
    for (int i = 0; i < REMOVAL_TRIES; ++i) {
        if (i) Sleep(REMOVAL_PAUSE_MS);
        WalkAndRemove(folder, WALK_DELETE);
        if (FolderIsGone(folder)) return;
    }
    if (GetVersion() & 0x80000000) return;  // Windows 95, 98 and Me keep no list of this kind here
    HMODULE kernel = GetModuleHandleA("KERNEL32");
    MarkForRestart = kernel ? reinterpret_cast<MoveFileExFn>(GetProcAddress(kernel, "MoveFileExA")) : 0;
    if (MarkForRestart) WalkAndRemove(folder, WALK_MARK);
}
