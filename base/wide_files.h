// The wide-character file calls, for names that the ANSI code page cannot spell. They are looked
// up at start-up, so that the stub still loads where they are missing, and only on the NT
// family: Windows 95 and 98 export them too, but there they only fail.
#pragma once
#include "base/win.h"

typedef HANDLE (WINAPI* CreateFileWFn)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
typedef BOOL (WINAPI* CreateDirectoryWFn)(LPCWSTR, LPSECURITY_ATTRIBUTES);
typedef DWORD (WINAPI* GetFileAttributesWFn)(LPCWSTR);

struct WideFileCalls {
    CreateFileWFn createFile;
    CreateDirectoryWFn createDirectory;
    GetFileAttributesWFn fileAttributes;
};

// Set once by LoadWideFileCalls (start-up); all 0 outside the NT family.
extern WideFileCalls WideFiles;

// Looks the three calls up in KERNEL32 when GetVersion's high bit is clear (the NT family).
void LoadWideFileCalls();
// True when all three were found: names outside the ANSI code page can be created.
bool WideFileCallsPresent();
