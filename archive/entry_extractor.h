// Turns one entry into a file below the destination folder: output path, folders, the
// overwrite question, stored copy or inflate, CRC, time stamp; progress and the user's stop go
// through the run's hooks (run_hooks.h).
#pragma once
#include <stdint.h>
#include "base/paths.h"
#include "base/win.h"

extern HFILE OutputFile;         // 0 between entries
// The current entry's output path: the destination folder joined with EntryName (JoinOutputPath).
extern char OutputPath[PATH_BUFFER];

// The output path is assembled in a buffer of this size before its length is checked.
enum { JOIN_BUFFER = 520 };

// DestinationFolder, a separator and EntryName without one leading separator, '/' made '\',
// into OutputPath; a path longer than MAX_PATH - 1 is refused with MSG_PATH_TOO_LONG.
void JoinOutputPath();
// Creates every missing folder of OutputPath (for a folder entry its last component too).
void CreateFolders();
// Forgets which folders CreateFolders has seen exist (at the start of every run).
void ForgetKnownFolders();
// True to write the entry's file, false to skip the entry; Cancel ends the run.
bool ConfirmOverwrite();
void CreateOutputFile();
void ExtractEntry();
// MSG_WRITE_ERROR when written is not OutputCount; then ends the run when StopRequested().
void CheckWrite(int written);
void SetOutputFileTime();
bool DriveIsValid(const char* path);
