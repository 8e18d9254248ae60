// Path helpers on single-byte ANSI text.
#pragma once

enum { PATH_BUFFER = 261, ENTRY_NAME_BUFFER = 264 };

// The part after the last '\' or '/'; the first character never counts as a separator;
// the whole path when there is none.
char* FileNamePart(char* path);
// Appends '\' unless the text is not empty and already ends in '/' or '\'. The caller's buffer
// must have room for one more character.
void AppendSeparator(char* path);
// True when FindFirstFileA finds a file or a folder by that name; *isFolder (optional) tells which.
bool PathExists(const char* path, bool* isFolder = 0);
// When longer than 2 characters, ending in '\', and the character before is neither '\' nor ':',
// removes the final '\' (C:\TEMP\ -> C:\TEMP; C:\ stays).
void TrimTrailingSeparator(char* path);
