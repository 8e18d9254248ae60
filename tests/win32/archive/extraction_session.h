// What a program needs to call RunExtraction the way the main dialog does: the stub's shared
// state prepared as start-up prepares it, an archive opened as ArchiveFile, and the settings of
// one run. Shared by the extraction tests and the extract tool of the end-to-end tests.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

// Once per process: the state start-up prepares (the harness's PrepareStartupState) and the
// cursors.
void PrepareStubState();

// Opens path (a Windows path) as the archive: SelfPath and ArchiveFile. A self-extractor's
// header record is copied into SfxHeader (archive offset, total size, flags); a bare ZIP archive
// gets archive offset 0 and a total of 0. False when the file cannot be opened.
bool OpenArchiveFile(const std::string& path);
void CloseArchiveFile();

// Settings of the next run, as the main dialog leaves them: destination, overwrite choice,
// password (empty: none entered), no window.
void PrepareRun(const std::string& destination, bool overwriteWithoutPrompt, const std::string& password);

// Windows path of a file or folder below a Windows folder ("a/b" may use either separator).
std::string JoinPath(const std::string& folder, const std::string& relative);
// The last-write time of a file as a local DOS date and time (date << 16 | time); 0 on failure.
uint32_t DosStampOf(const std::string& path);
inline uint32_t DosStamp(int year, int month, int day, int hour, int minute, int second) {
    return uint32_t((year - 1980) << 9 | month << 5 | day) << 16 | uint32_t(hour << 11 | minute << 5 | second / 2);
}
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Deletes a folder with everything below it, names outside the ANSI code page too; nothing when
// it does not exist.
void RemoveFolderTree(const std::string& path);
// Every file and folder below a folder by its real (wide) name in UTF-8, one a line in sorted
// order, folders ending in '/': "a/\na/b.txt\n".
std::string ListTreeUtf8(const std::string& folder);
// The bytes of the file `relative` (UTF-8, '/' or '\') below folder; "<missing>" when it cannot
// be opened.
std::string ReadFileBytesUtf8(const std::string& folder, const std::string& relative);
// Names of the entries directly inside a folder, sorted.
std::string ListFolder(const std::string& path);
