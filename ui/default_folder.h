#pragma once
#include "base/win.h"
// Proposes a destination folder from TMP, TEMP or the Windows folder's TEMP; false when none.
bool FindDefaultFolder(char* folder);
// DestinationFolder as the run starts with it: the configured (or command-line) folder, the
// current folder for "." (start-up made the program's folder the current one), or the default
// folder when none was given.
void ChooseInitialFolder();
// True when text holds a double-byte character one of whose bytes is '/' or '\'.
bool HasForbiddenSeparator(const char* text);
// The Browse command: lets the user pick a folder and puts it into the folder field.
void BrowseForFolder(HWND dialog);
