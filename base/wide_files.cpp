// The wide-character file calls of the NT family, looked up by name at start-up.
#include "base/wide_files.h"

WideFileCalls WideFiles;

void LoadWideFileCalls() {
    if (GetVersion() & 0x80000000) return;   // Windows 95, 98 and Me
    HMODULE kernel = GetModuleHandleA("KERNEL32");
    if (!kernel) return;
    WideFiles.createFile = reinterpret_cast<CreateFileWFn>(GetProcAddress(kernel, "CreateFileW"));
    WideFiles.createDirectory = reinterpret_cast<CreateDirectoryWFn>(GetProcAddress(kernel, "CreateDirectoryW"));
    WideFiles.fileAttributes = reinterpret_cast<GetFileAttributesWFn>(GetProcAddress(kernel, "GetFileAttributesW"));
}

bool WideFileCallsPresent() {
    return WideFiles.createFile && WideFiles.createDirectory && WideFiles.fileAttributes;
}
