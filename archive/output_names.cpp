// The file-system calls for the current entry's output path: the ANSI calls as always, or their
// wide counterparts when PrepareOutputPath chose a wide path.
#include "archive/entry_names.h"
#include "base/paths.h"
#include "base/wide_files.h"

void CreateEntryFolders() {
    if (OutputPathIsWide) CreateWideFolders();
    else CreateFolders();
}

bool OutputPathExists() {
    if (!OutputPathIsWide) return PathExists(OutputPath);
    return WideFiles.fileAttributes(WideOutputPath) != INVALID_FILE_ATTRIBUTES;
}

// A new file at the output path, with the same access and sharing as _lcreat's; false (and
// nothing made) when anything of that name exists or the creation fails otherwise.
bool CreateNewOutputFile() {
    const DWORD access = GENERIC_READ | GENERIC_WRITE, sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE file = OutputPathIsWide
                      ? WideFiles.createFile(WideOutputPath, access, sharing, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0)
                      : CreateFileA(OutputPath, access, sharing, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE) return false;
    OutputFile = (HFILE)(INT_PTR)file;
    return true;
}

// The same access, sharing and disposition as _lcreat's.
HFILE CreateOutputFileNamed(const char* path) {
    if (!OutputPathIsWide) return _lcreat(path, 0);
    HANDLE file = WideFiles.createFile(WideOutputPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, 0,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    return file == INVALID_HANDLE_VALUE ? HFILE_ERROR : (HFILE)(INT_PTR)file;
}
