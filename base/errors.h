// Message boxes and the error convention shared by every part of the stub.
#pragma once
#include "base/win.h"

// Fixed texts of the stub's plain data (usable before the catalogue is unpacked).
extern const char AppTitle[];              // "Brovik Self-Extractor"
extern const char HeaderCorruptText[];
extern const char NoMemoryForResourcesText[];
extern const char NotEnoughMemoryText[];
extern const char UnsupportedFolderText[];

// Called before every box of ShowBox when set: whoever shows a run (the dialog) brings its display
// up to date first, so that no box stands in front of a status line or a meter behind the times.
extern void (*BoxComing)();
// Called first by FatalError when set: whoever holds an unfinished output file removes it before
// the error's box appears.
extern void (*FatalErrorComing)();
// A message box owned by MainWindow (none during start-up), titled AppTitle. In SilentMode no box
// shows: the text goes to standard error as one line; a box with OK alone returns IDOK, and any
// other (a question only a person can answer) returns to the active recovery point with code 2.
int ShowBox(const char* text, UINT style);
// Error box (MB_ICONERROR) with text, then return to the active recovery point with code 2.
[[noreturn]] void FatalError(const char* text);
// FatalError with the fixed header-corrupt text.
[[noreturn]] void HeaderCorrupt();
// Lack of memory for the start-up checks and the decoder's blocks: the same box as HeaderCorrupt,
// the one answer start-up has always given to every failure of its checks (the catalogue with the
// other texts is not unpacked yet).
[[noreturn]] void StartupOutOfMemory();
// OK/Cancel box, with the exclamation icon when warn; true exactly when the answer is OK.
bool AskOkCancel(const char* text, bool warn);
