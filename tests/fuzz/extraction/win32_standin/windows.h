// The few Windows declarations that the stub's extraction code uses (archive/, base/, codec/,
// format/), written for the native fuzz target. base/win.h includes <windows.h>; this folder
// comes first on the include path, so it finds this file instead of a platform header.
//
// Types keep their Win32 widths on a 64-bit host (LONG and DWORD are 32 bits). The functions
// are implemented over an in-memory file system and a scripted user in standin.cpp; nothing
// here talks to a real system. Only what the compiled sources name is declared.
#pragma once
#include <stddef.h>
#include <stdint.h>

#define WINAPI
#define MAX_PATH 260

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef intptr_t INT_PTR;
typedef LONG HRESULT;
typedef int HFILE;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef const char* LPCCH;
typedef void* HANDLE;
typedef HANDLE HLOCAL;
typedef HANDLE HGLOBAL;
// Distinct handle types, as with STRICT.
typedef struct StandinWindow* HWND;
typedef struct StandinInstance* HINSTANCE;
typedef struct StandinFont* HFONT;
typedef struct StandinCursor* HCURSOR;
typedef uint16_t WCHAR;
typedef const WCHAR* LPCWSTR;
typedef WCHAR* LPWSTR;
typedef void* LPSECURITY_ATTRIBUTES;
typedef struct StandinModule* HMODULE;
typedef INT_PTR (*FARPROC)(void);

#define HFILE_ERROR ((HFILE)-1)
#define FALSE 0
#define TRUE 1
#define ERROR_ALREADY_EXISTS 183
#define INVALID_HANDLE_VALUE ((HANDLE)(INT_PTR)-1)

// _lopen modes and SetFilePointer origins.
#define OF_READ 0x0000
#define OF_SHARE_DENY_WRITE 0x0020
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
// Code pages and conversion flags.
#define CP_ACP 0
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define MB_ERR_INVALID_CHARS 0x00000008
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020

// GetDriveTypeA results.
#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3

#define LMEM_ZEROINIT 0x0040
#define LPTR 0x0040
#define GMEM_FIXED 0x0000
#define GMEM_ZEROINIT 0x0040

// Message-box buttons (low four bits), icons and answers.
#define MB_OK 0x00000000
#define MB_OKCANCEL 0x00000001
#define MB_ABORTRETRYIGNORE 0x00000002
#define MB_YESNOCANCEL 0x00000003
#define MB_YESNO 0x00000004
#define MB_RETRYCANCEL 0x00000005
#define MB_TYPEMASK 0x0000000F
#define MB_ICONERROR 0x00000010
#define MB_ICONQUESTION 0x00000020
#define MB_ICONEXCLAMATION 0x00000030
#define MB_ICONINFORMATION 0x00000040
#define MB_ICONMASK 0x000000F0
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

typedef struct {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME;

typedef struct {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];
} WIN32_FIND_DATAA;

#ifdef __cplusplus
extern "C" {
#endif

// Files by the old handle calls.
HFILE _lopen(LPCSTR path, int mode);
HFILE _lcreat(LPCSTR path, int attributes);
UINT _lread(HFILE file, void* buffer, UINT count);
UINT _lwrite(HFILE file, LPCCH buffer, UINT count);
// Takes the HFILE of _lopen or _lcreat cast to a HANDLE, as the stub passes it.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD origin);
HFILE _lclose(HFILE file);

// Standard error: the extraction runs with no handle (silent mode's lines go nowhere).
#define STD_ERROR_HANDLE ((DWORD)-12)
HANDLE GetStdHandle(DWORD which);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, void* overlapped);

// The last error: set by CreateDirectoryA only (ERROR_ALREADY_EXISTS, else 0).
DWORD GetLastError(void);

// Folders, names, drives and volumes.
BOOL CreateDirectoryA(LPCSTR path, void* security);
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* found);
BOOL FindClose(HANDLE search);
DWORD GetFileAttributesA(LPCSTR path);
// A file created by the code under test is removed, or renamed within drive C: (the new name
// must be free: MoveFileA replaces nothing).
BOOL DeleteFileA(LPCSTR path);
BOOL MoveFileA(LPCSTR from, LPCSTR to);
UINT GetDriveTypeA(LPCSTR root);
BOOL GetVolumeInformationA(LPCSTR root, LPSTR name, DWORD nameSize, DWORD* serial, DWORD* componentLength,
                           DWORD* flags, LPSTR fileSystem, DWORD fileSystemSize);

// CreateFileA for the disposition CREATE_NEW (and CREATE_ALWAYS): the handle is an HFILE.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD attributes, HANDLE templateFile);

// The system: a Windows 95 family version, so that the wide-character file calls are never looked
// up; code page conversions of ASCII only (anything else does not convert).
DWORD GetVersion(void);
HMODULE GetModuleHandleA(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL IsDBCSLeadByte(BYTE c);
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide, int capacity);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int length, LPSTR text, int capacity,
                        LPCSTR defaultChar, BOOL* usedDefault);

// File times.
BOOL DosDateTimeToFileTime(WORD date, WORD time, FILETIME* result);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* universal);
BOOL SetFileTime(HANDLE file, const FILETIME* created, const FILETIME* accessed, const FILETIME* written);

// Memory.
HLOCAL LocalAlloc(UINT flags, size_t size);
HLOCAL LocalFree(HLOCAL block);
HGLOBAL GlobalAlloc(UINT flags, size_t size);
void* GlobalLock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);

// The user, the screen and the clock.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
HCURSOR SetCursor(HCURSOR cursor);
DWORD GetTickCount(void);

// Text.
int wsprintfA(LPSTR buffer, LPCSTR format, ...);
BOOL OemToCharBuffA(LPCSTR source, LPSTR destination, DWORD length);

#ifdef __cplusplus
}
#endif
