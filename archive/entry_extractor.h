// Turns one entry into a file below the destination folder: output path, folders, the
// overwrite question, stored copy or inflate, CRC, time stamp; progress and the user's stop go
// through the run's hooks (run_hooks.h).
#pragma once
#include <stdint.h>
#include "base/paths.h"
#include "base/win.h"

extern HFILE OutputFile;         // 0 between entries
// The output side's write buffer (OUTPUT_BUFFER_SIZE bytes, allocated by start-up). The decoder's
// 2048-byte blocks are laid one after the other in it (OutputBuffer points at the current block)
// and written to the output file when it is full and at the entry's end: one write per 64 KiB
// instead of one per block cost a 100 MB file 25 ms under Wine instead of 110 ms.
extern uint8_t* WriteBuffer;
enum { OUTPUT_BUFFER_SIZE = 65536 };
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
// True to write the entry's file, false to skip the entry; Cancel ends the run. An entry that is
// not encrypted and has no file yet gets its output file created here (CreateNewOutputFile).
bool ConfirmOverwrite();
// Creates OutputPath as OutputFile only when nothing of that name exists; false (OutputFile
// stays 0) when something does or the creation fails for any other reason.
bool CreateNewOutputFile();
// Opens CurrentFileName (from OutputPath) for writing, unless ConfirmOverwrite made it already;
// MSG_CANNOT_CREATE_FILE when that fails.
void CreateOutputFile();
void ExtractEntry();
// Takes count more bytes at OutputBuffer into the entry's output: checked against the entry's
// declared uncompressed size (MSG_DAMAGED beyond it), run through the CRC, and kept in
// WriteBuffer behind the bytes before them.
void AcceptOutput(uint32_t count);
// Writes the bytes waiting in WriteBuffer to OutputFile; MSG_WRITE_ERROR when not all are written.
void WriteWaitingOutput();
// The entry's declared uncompressed size less the bytes accepted so far (set by ExtractEntry).
extern uint64_t OutputRoomLeft;
// An error of the output side: the run's display is brought up to date (ReportBoxComing), then
// FatalError with text.
[[noreturn]] void OutputError(const char* text);
void SetOutputFileTime();
// True while OutputFile is a temporary file beside an existing file that the entry replaces.
extern bool OutputIsTemporary;
// Something exists at OutputPath: creates a temporary file beside it as OutputFile (or, where
// the folder's path leaves no room for the temporary name, creates the file anew in place);
// false when nothing was created, also for what creating the file anew would refuse: a folder,
// a read-only, hidden or system file.
bool CreateReplacementFile();
// Closes an output file that is still open and removes it (the temporary one, or the entry's
// own new file): a failed entry leaves nothing under its name. Nothing to do when OutputFile is 0.
void AbandonOutputFile();
// Entry assumptions: the output file is complete, stamped and closed. A temporary file is moved
//   over the file it replaces; when that fails it is removed and MSG_CANNOT_CREATE_FILE shows.
void PutOutputInPlace();
bool DriveIsValid(const char* path);
