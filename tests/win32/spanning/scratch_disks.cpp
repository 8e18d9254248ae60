/*
 * Helpers that build folders standing in for disks under Wine: they map paths between Windows and
 * Unix through Wine's kernel32 exports, write and read whole files and volume-label files, copy a
 * folder's files and remove trees. MakeScratchFolder creates a per-process root on its first call,
 * and that root and everything below it are removed when the program ends.
 */
#include "scratch_disks.h"

#include <windows.h>

namespace {
typedef char* (CDECL* UnixFileNameFn)(const WCHAR* dosName);
typedef WCHAR* (CDECL* DosFileNameFn)(const char* unixName);

// Returns null when the export is absent, so both path mappings then return an empty string.
FARPROC WineFunction(const char* name) {
    // kernel32 of Wine exports the mappings; on Windows they do not exist.
    return GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
}
}  // namespace

std::string WindowsPathOf(const std::string& unixPath) {
    DosFileNameFn toDos = (DosFileNameFn)(void*)WineFunction("wine_get_dos_file_name");
    if (toDos == 0) return std::string();
    WCHAR* dosName = toDos(unixPath.c_str());
    if (dosName == 0) return std::string();
    char path[MAX_PATH * 2];
    // A result of 0 marks a failed conversion, which also yields an empty string; the
    // Wine-allocated name is freed from the process heap either way.
    int n = WideCharToMultiByte(CP_ACP, 0, dosName, -1, path, sizeof path, 0, 0);
    HeapFree(GetProcessHeap(), 0, dosName);
    return n > 0 ? std::string(path) : std::string();
}

std::string UnixPathOf(const std::string& windowsPath) {
    UnixFileNameFn toUnix = (UnixFileNameFn)(void*)WineFunction("wine_get_unix_file_name");
    if (toUnix == 0) return std::string();
    WCHAR wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH) == 0) return std::string();
    char* unixName = toUnix(wide);
    if (unixName == 0) return std::string();
    std::string result(unixName);
    HeapFree(GetProcessHeap(), 0, unixName);
    return result;
}

// Depth-first: each folder's contents go before RemoveDirectoryA, which removes only empty
// folders; every failure is ignored.
void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            std::string child = path + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                // Clears read-only so that DeleteFileA can remove the file.
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}

namespace {
// The process's own folder below the temporary folder; removed with everything in it when the
// test program ends.
struct ScratchRoot {
    std::string path;
    ScratchRoot() {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        path = std::string(temp) + "brovik-spanning-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(path.c_str(), 0);
    }
    ~ScratchRoot() { RemoveTree(path); }
};
}  // namespace

std::string MakeScratchFolder(const std::string& name) {
    // Built once, on the first call; its destructor at exit removes the whole root. The process id
    // in its name keeps concurrent test programs apart.
    static ScratchRoot root;
    std::string folder = root.path + "\\" + name;
    // Removing first empties a folder whose name was already used.
    RemoveTree(folder);
    CreateDirectoryA(folder.c_str(), 0);
    return folder;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, 0, CREATE_ALWAYS, 0, 0);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // With no bytes, WriteFile is skipped and written stays 0, which matches size 0, so the result
    // is true and the file is truncated by CREATE_ALWAYS.
    BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, 0);
    CloseHandle(file);
    return ok && written == bytes.size();
}

std::string ReadWholeFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0,
                              OPEN_EXISTING, 0, 0);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string bytes;
    char block[65536];
    DWORD got = 0;
    while (ReadFile(file, block, sizeof block, &got, 0) && got > 0) bytes.append(block, got);
    CloseHandle(file);
    return bytes;
}

void WriteVolumeLabel(const std::string& folder, const std::string& label) {
    std::string path = folder + "\\.windows-label";
    if (label.empty()) {
        DeleteFileA(path.c_str());
        return;
    }
    // The label is written with a trailing newline.
    WriteWholeFile(path, label + "\n");
}

void CopyFiles(const std::string& from, const std::string& to) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        // Only files directly inside `from` are copied; FALSE lets existing targets be
        // overwritten.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        CopyFileA((from + "\\" + found.cFileName).c_str(), (to + "\\" + found.cFileName).c_str(), FALSE);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}
