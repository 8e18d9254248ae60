#include "extraction_session.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "archive/archive_input.h"
#include "archive/entry_extractor.h"
#include "archive/record_walker.h"
#include "base/own_header.h"
#include "base/shared_state.h"
#include "tests/win32/harness/stub_setup.h"

namespace {

char PasswordBlock[256];

}  // namespace

void PrepareStubState() {
    winetest::PrepareStartupState();
    WaitCursor = LoadCursorA(nullptr, IDC_WAIT);
    ArrowCursor = LoadCursorA(nullptr, IDC_ARROW);
}

bool OpenArchiveFile(const std::string& path) {
    CloseArchiveFile();
    std::string bytes = ReadFileBytes(path);
    SfxHeaderRecord record{};
    size_t at = bytes.compare(0, 2, "MZ") == 0 ? bytes.find(std::string(SFX_MAGIC_BYTES, SFX_MAGIC_SIZE))
                                              : std::string::npos;
    if (at != std::string::npos && at + sizeof record <= bytes.size()) std::memcpy(&record, &bytes[at], sizeof record);
    SfxHeader.archiveOffset = record.archiveOffset;
    SfxHeader.totalUncompressed = record.totalUncompressed;
    SfxHeader.flags = record.flags;
    SpannedSet = (record.flags & SFX_SPANNED) != 0;
    SpanFilesAreExe = (record.flags & SFX_SPAN_EXE) != 0;

    lstrcpynA(SelfPath, path.c_str(), sizeof SelfPath);
    HFILE file = _lopen(SelfPath, OF_READ | OF_SHARE_DENY_WRITE);
    if (file == HFILE_ERROR) return false;
    ArchiveFile = file;
    return true;
}

void CloseArchiveFile() {
    if (ArchiveFile != 0) _lclose(ArchiveFile);
    ArchiveFile = 0;
}

void PrepareRun(const std::string& destination, bool overwriteWithoutPrompt, const std::string& password) {
    lstrcpynA(DestinationFolder, destination.c_str(), sizeof DestinationFolder);
    OverwriteWithoutPrompt = overwriteWithoutPrompt;
    lstrcpynA(PasswordBlock, password.c_str(), sizeof PasswordBlock);
    StoredPassword = password.empty() ? nullptr : PasswordBlock;
    PasswordNeeded = false;
    MainWindow = nullptr;
}

std::string JoinPath(const std::string& folder, const std::string& relative) {
    std::string path = folder;
    if (!path.empty() && path.back() != '\\') path += '\\';
    for (char c : relative) path += c == '/' ? '\\' : c;
    return path;
}

uint32_t DosStampOf(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    FILETIME written, local;
    WORD date = 0, time = 0;
    bool ok = GetFileTime(file, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local) &&
              FileTimeToDosDateTime(&local, &date, &time);
    CloseHandle(file);
    return ok ? uint32_t(date) << 16 | time : 0;
}

bool FileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

namespace {

std::vector<std::string> FolderEntries(const std::string& path) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(JoinPath(path, "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

void RemoveFolderTree(const std::string& path) {
    for (const std::string& name : FolderEntries(path)) {
        std::string child = JoinPath(path, name);
        if (FolderExists(child)) {
            RemoveFolderTree(child);
        } else {
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(child.c_str());
        }
    }
    RemoveDirectoryA(path.c_str());
}

std::string ListFolder(const std::string& path) {
    std::string list;
    for (const std::string& name : FolderEntries(path)) list += (list.empty() ? "" : " ") + name;
    return list;
}
