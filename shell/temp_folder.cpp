// The --temp folder: made with a name nobody else holds, removed with a walk that never leaves it.
// The decisions (the name, what each found thing gets) are in temp_folder_rules.cpp.
//
// The walk uses the wide-character calls on the NT family, so that files unzipped under names
// outside the system's ANSI code page go too, and the ANSI calls on Windows 95, 98 and Me (where
// no such names can be made). One walk, written once for either kind of character.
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

// What a walk does with each thing: delete it now, or mark it for deletion at the next restart.
enum WalkMode { WALK_DELETE, WALK_MARK };

// The calls of one kind of character.
template <typename Char, typename FindData>
struct FileCalls {
    HANDLE (WINAPI* findFirst)(const Char*, FindData*);
    BOOL (WINAPI* findNext)(HANDLE, FindData*);
    BOOL (WINAPI* deleteFile)(const Char*);
    BOOL (WINAPI* removeDirectory)(const Char*);
    BOOL (WINAPI* setAttributes)(const Char*, DWORD);
    DWORD (WINAPI* attributes)(const Char*);
    BOOL (WINAPI* moveFileEx)(const Char*, const Char*, DWORD);  // 0 outside the NT family
};

RemovalStep StepFor(const char* name, DWORD attributes) { return ChooseRemovalStep(name, attributes); }
RemovalStep StepFor(const WCHAR* name, DWORD attributes) {
    return ChooseRemovalStep(reinterpret_cast<const uint16_t*>(name), attributes);
}

template <typename Char>
uint32_t Length(const Char* text) {
    uint32_t n = 0;
    while (text[n]) ++n;
    return n;
}

template <typename Char, typename FindData>
class FolderWalk {
public:
    FolderWalk(const FileCalls<Char, FindData>& calls, WalkMode mode) : calls_(calls), mode_(mode) {}

    // One walk over the folder at path (length characters, room for WALK_BUFFER), children
    // before their folder, then the folder itself.
    void Run(Char* path, uint32_t length) {
        Walk(path, length);
        RemoveOne(path, REMOVAL_DESCEND, calls_.attributes(path));
    }

private:
    void RemoveOne(const Char* path, RemovalStep step, DWORD attributes) {
        if (mode_ == WALK_MARK) {
            calls_.moveFileEx(path, 0, MOVEFILE_DELAY_UNTIL_REBOOT);
            return;
        }
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            calls_.setAttributes(path, FILE_ATTRIBUTE_NORMAL);
        // A folder, or a link or junction to a folder: RemoveDirectory removes a link itself and
        // never touches its target, empty or not. (Wine 8 shows a Unix symbolic link to a folder
        // as such a link but refuses to remove it while its target holds files: the link then
        // stays, and with it the folder.)
        if (step == REMOVAL_DELETE_FILE) calls_.deleteFile(path);
        else calls_.removeDirectory(path);
    }

    void Walk(Char* path, uint32_t length) {
        if (length + 4 >= WALK_BUFFER) return;
        static const char pattern[] = "\\*.*";
        for (uint32_t i = 0; i < sizeof pattern; ++i) path[length + i] = static_cast<Char>(pattern[i]);
        FindData found;
        HANDLE search = calls_.findFirst(path, &found);
        path[length] = 0;
        if (search == INVALID_HANDLE_VALUE) return;
        do {
            RemovalStep step = StepFor(found.cFileName, found.dwFileAttributes);
            uint32_t nameLength = Length(found.cFileName);
            if (step == REMOVAL_SKIP || length + 1 + nameLength >= WALK_BUFFER) continue;
            path[length] = '\\';
            for (uint32_t i = 0; i <= nameLength; ++i) path[length + 1 + i] = found.cFileName[i];
            if (step == REMOVAL_DESCEND) Walk(path, length + 1 + nameLength);
            RemoveOne(path, step, found.dwFileAttributes);
            path[length] = 0;
        } while (calls_.findNext(search, &found));
        FindClose(search);
    }

    const FileCalls<Char, FindData>& calls_;
    WalkMode mode_;
};

bool OnNtFamily() { return (GetVersion() & 0x80000000) == 0; }

// The wide calls of the NT family, looked up by name (Windows 95 lacks some of them); false when
// one is missing.
bool FindWideCalls(FileCalls<WCHAR, WIN32_FIND_DATAW>* calls) {
    HMODULE kernel = GetModuleHandleA("KERNEL32");
    if (!kernel) return false;
    calls->findFirst = reinterpret_cast<decltype(calls->findFirst)>(GetProcAddress(kernel, "FindFirstFileW"));
    calls->findNext = reinterpret_cast<decltype(calls->findNext)>(GetProcAddress(kernel, "FindNextFileW"));
    calls->deleteFile = reinterpret_cast<decltype(calls->deleteFile)>(GetProcAddress(kernel, "DeleteFileW"));
    calls->removeDirectory = reinterpret_cast<decltype(calls->removeDirectory)>(GetProcAddress(kernel, "RemoveDirectoryW"));
    calls->setAttributes = reinterpret_cast<decltype(calls->setAttributes)>(GetProcAddress(kernel, "SetFileAttributesW"));
    calls->attributes = reinterpret_cast<decltype(calls->attributes)>(GetProcAddress(kernel, "GetFileAttributesW"));
    calls->moveFileEx = reinterpret_cast<decltype(calls->moveFileEx)>(GetProcAddress(kernel, "MoveFileExW"));
    return calls->findFirst && calls->findNext && calls->deleteFile && calls->removeDirectory && calls->setAttributes &&
           calls->attributes && calls->moveFileEx;
}

// Deletes, retrying while something is in use, then marks what is left (where the calls allow).
template <typename Char, typename FindData>
void RemoveWith(const FileCalls<Char, FindData>& calls, Char* path) {
    uint32_t length = Length(path);
    for (int i = 0; i < REMOVAL_TRIES; ++i) {
        if (i) Sleep(REMOVAL_PAUSE_MS);
        FolderWalk<Char, FindData>(calls, WALK_DELETE).Run(path, length);
        if (calls.attributes(path) == INVALID_FILE_ATTRIBUTES) return;
    }
    if (calls.moveFileEx) FolderWalk<Char, FindData>(calls, WALK_MARK).Run(path, length);
}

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
    char path[WALK_BUFFER];
    CopyText(path, folder, WALK_BUFFER);
    TrimTrailingSeparator(path);
    FileCalls<WCHAR, WIN32_FIND_DATAW> wide;
    WCHAR widePath[WALK_BUFFER];
    if (OnNtFamily() && FindWideCalls(&wide) &&
        MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, WALK_BUFFER) > 0) {
        RemoveWith(wide, widePath);
        return;
    }
    // Windows 95, 98 and Me: the ANSI calls, and no list of removals at restart of this kind.
    FileCalls<char, WIN32_FIND_DATAA> ansi = {FindFirstFileA, FindNextFileA,      DeleteFileA, RemoveDirectoryA,
                                              SetFileAttributesA, GetFileAttributesA, 0};
    RemoveWith(ansi, path);
}
