// Turns one entry into a file below the destination folder: output path, folders, the
// overwrite question, stored copy or inflate, CRC, time stamp, progress and abort.
#pragma once
#include <stdint.h>
#include "base/win.h"

extern HFILE OutputFile;         // 0 between entries

// The output path is assembled in a buffer of this size before its length is checked.
enum { JOIN_BUFFER = 520 };

// DestinationFolder, a separator and EntryName without one leading separator, '/' made '\',
// into path (JOIN_BUFFER bytes); a path longer than MAX_PATH - 1 is refused (message 14).
void BuildEntryPath(char* path);
void JoinOutputPath();
void CreateFolders();
// Forgets which folders CreateFolders has seen exist (at the start of every run).
void ForgetKnownFolders();
bool ConfirmOverwrite();
void CreateOutputFile();
void ExtractEntry();
// Write error 35 when written is not OutputCount; then, at most once per 10 ms (the first
// block of a run always), PollAbort, ending the run when the user wants to abort.
void CheckWrite(int written);
// Makes the next CheckWrite poll the queue (at the start of every run).
void StartPollClock();
bool PollAbort();
void SetOutputFileTime();
// Message 34 with FileNamePart of CurrentFileName, into text (at least 300 bytes).
void FormatEntryStatus(char* text);
void ShowEntryStatus();
bool DriveIsValid(const char* path);
// METER_SETPOS with the run's percentage to the meter control of MainWindow.
void SetMeterPosition();
// Invalidates the meter control (no erase) and updates MainWindow; nothing without them.
void RepaintMeter();
