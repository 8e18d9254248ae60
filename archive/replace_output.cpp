// What becomes of an entry's output file when the entry does not end well, and how an existing
// file is replaced.
//
// A new file is created under its own name at once (one create, as always). An entry that
// replaces an existing file is written beside it, in the same folder, under a temporary name of
// the stub's own ("~sfx" and four hex digits, ".tmp", created only where nothing of that name
// exists), and moved over the old file only once its data is complete and stamped: a run that
// fails or is stopped part-way leaves the old file as it was. An entry that fails removes its
// file, new or temporary, before its box appears, so no broken file is ever left under an
// entry's name and no temporary name outlives its entry.
#include "archive/entry_extractor.h"
#include "archive/entry_names.h"
#include "archive/record_walker.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/shared_state.h"
#include "base/wide_files.h"

bool OutputIsTemporary;
static char TemporaryPath[PATH_BUFFER];
static WCHAR WideTemporaryPath[WIDE_PATH_BUFFER];

// Windows 95, 98 and Me lack MoveFileEx (it only fails there) and the wide calls; the NT family
// has them, looked up when first needed so that the stub still loads everywhere.
typedef BOOL(WINAPI* MoveFileExAFn)(LPCSTR, LPCSTR, DWORD);
typedef BOOL(WINAPI* MoveFileExWFn)(LPCWSTR, LPCWSTR, DWORD);
typedef BOOL(WINAPI* DeleteFileWFn)(LPCWSTR);
enum { REPLACE_EXISTING = 0x1 };   // MOVEFILE_REPLACE_EXISTING
static bool ReplaceCallsLooked;
static MoveFileExAFn MoveFileExAnsi;
static MoveFileExWFn MoveFileExWide;
static DeleteFileWFn DeleteFileWide;

static void LookUpReplaceCalls() {
    if (ReplaceCallsLooked) return;
    ReplaceCallsLooked = true;
    if (GetVersion() & 0x80000000) return;   // Windows 95, 98 and Me
    HMODULE kernel = GetModuleHandleA("KERNEL32");
    if (!kernel) return;
    MoveFileExAnsi = reinterpret_cast<MoveFileExAFn>(GetProcAddress(kernel, "MoveFileExA"));
    MoveFileExWide = reinterpret_cast<MoveFileExWFn>(GetProcAddress(kernel, "MoveFileExW"));
    DeleteFileWide = reinterpret_cast<DeleteFileWFn>(GetProcAddress(kernel, "DeleteFileW"));
}

static void DeletePath(const char* path, const WCHAR* widePath) {
    if (!OutputPathIsWide) {
        DeleteFileA(path);
        return;
    }
    LookUpReplaceCalls();
    if (DeleteFileWide) DeleteFileWide(widePath);
}

void AbandonOutputFile() {
    if (OutputFile == 0) return;
    _lclose(OutputFile);
    OutputFile = 0;
    if (OutputIsTemporary) DeletePath(TemporaryPath, WideTemporaryPath);
    else DeletePath(OutputPath, WideOutputPath);
    OutputIsTemporary = false;
}

// The attributes of whatever is at the output path (INVALID_FILE_ATTRIBUTES: nothing, or unknown).
static DWORD OutputPathAttributes() {
    if (!OutputPathIsWide) return GetFileAttributesA(OutputPath);
    return WideFiles.fileAttributes(WideOutputPath);
}

// The length of the folder part of an ANSI path, its last separator included. Double-byte
// characters are stepped over whole: their trail byte may be 0x5C.
static uint32_t AnsiFolderLength(const char* path) {
    uint32_t folder = 0;
    for (uint32_t i = 0; path[i] != 0; i++) {
        if (IsDBCSLeadByte((BYTE)path[i]) && path[i + 1] != 0) i++;
        else if (path[i] == '\\') folder = i + 1;
    }
    return folder;
}

static uint32_t WideFolderLength(const WCHAR* path) {
    uint32_t folder = 0;
    for (uint32_t i = 0; path[i] != 0; i++)
        if (path[i] == '\\') folder = i + 1;
    return folder;
}

enum { TEMPORARY_NAME_LENGTH = 12, TEMPORARY_NAME_TRIES = 32 };

// "~sfxNNNN.tmp" with number's low 16 bits as four hex digits, NUL-terminated.
static void TemporaryName(char* name, uint32_t number) {
    static const char Digits[] = "0123456789abcdef";
    CopyText(name, "~sfx0000.tmp", TEMPORARY_NAME_LENGTH + 1);
    for (int k = 0; k < 4; k++) name[7 - k] = Digits[(number >> (4 * k)) & 15];
}

// Creates a file of a temporary name in the output path's folder as OutputFile; false when the
// path would be too long or no free name could be created.
static bool CreateTemporaryFile() {
    const DWORD access = GENERIC_READ | GENERIC_WRITE, sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    uint32_t folder = OutputPathIsWide ? WideFolderLength(WideOutputPath) : AnsiFolderLength(OutputPath);
    if (folder + TEMPORARY_NAME_LENGTH >= MAX_PATH) return false;
    static uint32_t counter;
    uint32_t number = GetTickCount() + counter;
    for (int attempt = 0; attempt < TEMPORARY_NAME_TRIES; attempt++, number += 0x9E37) {
        char name[TEMPORARY_NAME_LENGTH + 1];
        TemporaryName(name, number);
        HANDLE file;
        if (OutputPathIsWide) {
            CopyBytes(WideTemporaryPath, WideOutputPath, folder * sizeof(WCHAR));
            for (uint32_t k = 0; k <= TEMPORARY_NAME_LENGTH; k++) WideTemporaryPath[folder + k] = (WCHAR)(uint8_t)name[k];
            file = WideFiles.createFile(WideTemporaryPath, access, sharing, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
        } else {
            CopyBytes(TemporaryPath, OutputPath, folder);
            CopyText(TemporaryPath + folder, name, TEMPORARY_NAME_LENGTH + 1);
            file = CreateFileA(TemporaryPath, access, sharing, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
        }
        if (file != INVALID_HANDLE_VALUE) {
            counter = number + 1;
            OutputFile = (HFILE)(INT_PTR)file;
            OutputIsTemporary = true;
            return true;
        }
    }
    return false;
}

// Where something exists at the output path: a file that creating it anew could replace gets a
// temporary file beside it. What creating it anew would refuse stays refused: a folder, and a
// read-only, hidden or system file (CreateFile with CREATE_ALWAYS and FILE_ATTRIBUTE_NORMAL
// refuses the last two with ERROR_ACCESS_DENIED; _lcreat is that call).
// A folder whose path leaves no room for the temporary name gets the old way: the file is
// created anew in place.
bool CreateReplacementFile() {
    DWORD attributes = OutputPathAttributes();
    const DWORD refused =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & refused) != 0) return false;
    if (CreateTemporaryFile()) return true;
    HFILE file = CreateOutputFileNamed(OutputPath);
    if (file == HFILE_ERROR) return false;
    OutputFile = file;
    return true;
}

// Entry assumptions: the temporary file is complete, stamped and closed (OutputFile is 0).
static bool MoveTemporaryIntoPlace() {
    LookUpReplaceCalls();
    if (OutputPathIsWide) return MoveFileExWide && MoveFileExWide(WideTemporaryPath, WideOutputPath, REPLACE_EXISTING);
    if (MoveFileExAnsi) return MoveFileExAnsi(TemporaryPath, OutputPath, REPLACE_EXISTING) != 0;
    // Windows 95, 98 and Me: no move replaces, so the old file goes first.
    DeleteFileA(OutputPath);
    return MoveFileA(TemporaryPath, OutputPath) != 0;
}

void PutOutputInPlace() {
    if (!OutputIsTemporary) return;
    OutputIsTemporary = false;
    if (MoveTemporaryIntoPlace()) return;
    DeletePath(TemporaryPath, WideTemporaryPath);
    wsprintfA(MessageBuffer, CatalogueText(MSG_CANNOT_CREATE_FILE), CurrentFileName);
    OutputError(MessageBuffer);
}
