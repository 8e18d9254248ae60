// The folder a --temp self-extractor unzips into: made for one run below the user's temporary
// folder, removed with everything in it afterwards.
#pragma once
#include "base/win.h"

// Makes a new folder with a fresh name (temp_folder_rules.h) below the folder GetTempPathA names
// and writes its path into folder (PATH_BUFFER bytes). A name that exists already, as a file or
// as a folder, is never taken: CreateDirectoryA fails on it and the next number is tried. False
// when none could be made.
bool CreateTempFolder(char* folder);

// Removes folder and everything in it without following any link or junction out of it (a link
// is removed as a link). What is still in use is tried again for a few seconds; what then remains
// is left and, on the NT family, marked for removal at the next restart (which only succeeds
// where the user may change the system's pending-rename list).
void RemoveTempFolder(const char* folder);
