/*
 * Gives a program what it needs to call RunExtraction as the main dialog does. The expected order
 * is PrepareStubState once, then OpenArchiveFile and PrepareRun before each RunExtraction, and
 * CloseArchiveFile at the end; OpenArchiveFile closes any earlier handle itself. OpenArchiveFile
 * finds the self-extractor's header record by its magic bytes and copies its fields into the
 * shared SfxHeader and span flags. The file helpers let the tests check what the extraction wrote:
 * time stamps, existence, contents, and sorted listings. Tree listing and removal go through wide
 * calls so that names outside the ANSI code page are handled too.
 */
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

// Gives StoredPassword storage that outlives PrepareRun's argument; lstrcpynA cuts a longer
// password to 255 characters and always ends it with a zero.
char PasswordBlock[256];

}  // namespace

void PrepareStubState() {
    winetest::PrepareStartupState();
    // The wait and arrow cursors are the system's shared ones, so they are never freed.
    WaitCursor = LoadCursorA(nullptr, IDC_WAIT);
    ArrowCursor = LoadCursorA(nullptr, IDC_ARROW);
}

bool OpenArchiveFile(const std::string& path) {
    // Closing first keeps a second call from leaving the earlier handle open.
    CloseArchiveFile();
    std::string bytes = ReadFileBytes(path);
    SfxHeaderRecord record{};
    // The magic is searched only in files that begin with "MZ", and its first occurrence is taken;
    // a bare ZIP starts with "PK", so at is npos.
    size_t at = bytes.compare(0, 2, "MZ") == 0 ? bytes.find(std::string(SFX_MAGIC_BYTES, SFX_MAGIC_SIZE))
                                              : std::string::npos;
    // The record is copied only when it lies wholly inside the file; otherwise it stays
    // zero-filled, which gives archive offset 0, total 0 and no span flags.
    if (at != std::string::npos && at + sizeof record <= bytes.size()) std::memcpy(&record, &bytes[at], sizeof record);
    SfxHeader.archiveOffset = record.archiveOffset;
    SfxHeader.totalUncompressed = record.totalUncompressed;
    SfxHeader.flags = record.flags;
    SpannedSet = (record.flags & SFX_SPANNED) != 0;
    SpanFilesAreExe = (record.flags & SFX_SPAN_EXE) != 0;

    // SelfPath is set before the open, so it names the file even when the open fails.
    lstrcpynA(SelfPath, path.c_str(), sizeof SelfPath);
    HFILE file = _lopen(SelfPath, OF_READ | OF_SHARE_DENY_WRITE);
    if (file == HFILE_ERROR) return false;
    ArchiveFile = file;
    return true;
}

void CloseArchiveFile() {
    // ArchiveFile 0 stands for no open archive.
    if (ArchiveFile != 0) _lclose(ArchiveFile);
    ArchiveFile = 0;
}

void PrepareRun(const std::string& destination, bool overwriteWithoutPrompt, const std::string& password) {
    lstrcpynA(DestinationFolder, destination.c_str(), sizeof DestinationFolder);
    OverwriteWithoutPrompt = overwriteWithoutPrompt;
    lstrcpynA(PasswordBlock, password.c_str(), sizeof PasswordBlock);
    // An empty password becomes a null StoredPassword, which means none was entered.
    StoredPassword = password.empty() ? nullptr : PasswordBlock;
    PasswordNeeded = false;
    MainWindow = nullptr;
}

std::string JoinPath(const std::string& folder, const std::string& relative) {
    std::string path = folder;
    // A backslash is added only to a non-empty folder that lacks one: JoinPath("C:\\out", "a/b")
    // gives "C:\\out\\a\\b", JoinPath("C:\\out", "") gives "C:\\out\\", and JoinPath("", "x")
    // gives "x".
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
    // The stored UTC time is turned into local time before the DOS conversion, so the result
    // matches the local stamps DosStamp builds; DOS time keeps seconds in two-second steps.
    bool ok = GetFileTime(file, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local) &&
              FileTimeToDosDateTime(&local, &date, &time);
    CloseHandle(file);
    // The date goes into the upper 16 bits and the time into the lower 16.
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
    // A file that cannot be opened gives an empty string, the same as an empty file.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream replaces any earlier contents, and a failed open is not reported.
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
    // Sorting makes the listing independent of the order the search returns.
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring Wide(const std::string& text, UINT codePage) {
    // One byte yields at most one UTF-16 unit, so size + 1 units always hold the result; with
    // length -1 the count n includes the terminator, which the resize drops, and a failed call
    // gives an empty string.
    std::wstring wide(text.size() + 1, L'\0');
    int n = MultiByteToWideChar(codePage, 0, text.c_str(), -1, &wide[0], (int)wide.size());
    wide.resize(n > 0 ? n - 1 : 0);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    // One UTF-16 unit takes at most 3 UTF-8 bytes, and a surrogate pair takes 4 bytes for its 2
    // units, so size * 3 + 1 is always enough.
    std::string text(wide.size() * 3 + 1, '\0');
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &text[0], (int)text.size(), nullptr, nullptr);
    text.resize(n > 0 ? n - 1 : 0);
    return text;
}

// The entries of a folder by their wide names, sorted; isFolder tells which are folders.
std::vector<std::pair<std::wstring, bool>> WideFolderEntries(const std::wstring& path) {
    std::vector<std::pair<std::wstring, bool>> entries;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Wide calls, so that names outside the ANSI code page go too.
void RemoveWideTree(const std::wstring& path) {
    for (const auto& entry : WideFolderEntries(path)) {
        std::wstring child = path + L"\\" + entry.first;
        if (entry.second) {
            RemoveWideTree(child);
        } else {
            // Clearing the attributes lets read-only files be deleted too.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(child.c_str());
        }
    }
    // The folder is removed only after its contents; a path that does not exist gives no entries,
    // and this call then fails without effect.
    RemoveDirectoryW(path.c_str());
}

void ListWideTree(const std::wstring& path, const std::string& prefix, std::string* list) {
    for (const auto& entry : WideFolderEntries(path)) {
        std::string name = prefix + Utf8(entry.first);
        *list += name + (entry.second ? "/\n" : "\n");
        // Each folder's line comes before the lines of its contents, for example "a/\na/b.txt\n".
        if (entry.second) ListWideTree(path + L"\\" + entry.first, name + "/", list);
    }
}

}  // namespace

void RemoveFolderTree(const std::string& path) {
    RemoveWideTree(Wide(path, CP_ACP));
}

std::string ListTreeUtf8(const std::string& folder) {
    std::string list;
    ListWideTree(Wide(folder, CP_ACP), "", &list);
    return list;
}

std::string ReadFileBytesUtf8(const std::string& folder, const std::string& relative) {
    // The folder is ANSI and the relative name is UTF-8, so each part is converted with its own
    // code page; JoinPath with "" supplies the backslash between them.
    std::wstring path = Wide(JoinPath(folder, ""), CP_ACP) + Wide(relative, CP_UTF8);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char block[4096];
    DWORD got;
    while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
    CloseHandle(file);
    return bytes;
}

std::string ListFolder(const std::string& path) {
    std::string list;
    // Names are joined with single spaces, for example "first.txt second.txt".
    for (const std::string& name : FolderEntries(path)) list += (list.empty() ? "" : " ") + name;
    return list;
}
