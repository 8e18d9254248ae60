// The stub's shared state: single instances that live from start-up to shutdown. Each variable
// has one owner that sets it (named beside it); every other part only reads it.
#pragma once
#include <stdint.h>
#include "base/paths.h"
#include "base/win.h"

// ---- Start-up (set by the main routine) ----
extern char SelfPath[PATH_BUFFER];        // long path of the program's own file
extern HINSTANCE ProgramInstance;
extern HFONT FarEastFont;         // dialog font on far-eastern code pages, else 0
extern HCURSOR WaitCursor, ArrowCursor;
extern bool VersionAtLeast4;
typedef void* (WINAPI* BrowseForFolderFn)(void* browseInfo);
typedef HRESULT (WINAPI* GetMallocFn)(void** malloc);
typedef BOOL (WINAPI* PathFromIdListFn)(const void* idList, char* path);
extern BrowseForFolderFn ShellBrowseForFolder;  // SHBrowseForFolderA, or 0
extern GetMallocFn ShellGetMalloc;              // SHGetMalloc, or 0
extern PathFromIdListFn ShellPathFromIdList;    // SHGetPathFromIDListA, or 0
typedef BOOL (WINAPI* ShellExecuteExFn)(void* executeInfo);
extern ShellExecuteExFn ShellExecuteProgram;    // ShellExecuteExA, or 0
extern char* MessageBuffer;       // 500 bytes in which message texts are formatted
enum { MESSAGE_BUFFER_SIZE = 500, CAPTION_SIZE = 65, INFO_TEXT_SIZE = 512, STARTUP_MESSAGE_SIZE = 514 };
extern char* Caption;             // 65 bytes, from SfxConfig under SFX_CAPTION
extern char* InfoText;            // 512 bytes, shown by "-info"
extern char* StartupMessage;      // 514 bytes, or 0 when there is none
enum { RUN_COMMAND_SIZE = 512 };
extern char RunCommand[RUN_COMMAND_SIZE];      // string 6 of SfxConfig: started after a complete run; empty = none

// ---- Dialog state ----
extern char DestinationFolder[PATH_BUFFER];
extern bool OverwriteWithoutPrompt;
extern bool AutoMode;
// "-silent": no window and no box. Set by the main routine before anything can show; every box
// of ShowBox becomes a line on standard error, and a question ends the run (errors.cpp).
extern bool SilentMode;
extern HWND MainWindow;           // owner of every message box; 0 during start-up

// ---- Password ----
// The next Unzip asks for the password: from SFX_PASSWORD at start-up, then set by the record
// walker to the encryption bit of each entry it meets (so after a run, of the last one).
extern bool PasswordNeeded;
extern char* StoredPassword;      // as typed, in its own heap block; 0 until first confirmed
