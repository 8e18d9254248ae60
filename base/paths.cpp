// Path helpers on single-byte ANSI text.
//
// Format notes: only '\' and '/' are separators. These helpers do not step over double-byte
// characters; the folder field is checked for double-byte characters holding a separator byte
// before any of them sees it.
#include "base/paths.h"
#include "base/bytes.h"
#include "base/win.h"
#include "format/path_separator.h"

char* FileNamePart(char* path) {
    // Scan back from the last character to the second: a leading separator never counts.
    for (uint32_t i = TextLength(path); i > 1; --i)
        if (IsSeparator(path[i - 1])) return path + i;
    return path;
}

void AppendSeparator(char* path) {
    uint32_t n = TextLength(path);
    if (n != 0 && IsSeparator(path[n - 1])) return;
    path[n] = '\\';
    path[n + 1] = 0;
}

bool PathExists(const char* path, bool* isFolder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    if (isFolder) *isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

void TrimTrailingSeparator(char* path) {
    uint32_t n = TextLength(path);
    if (n > 2 && path[n - 1] == '\\' && path[n - 2] != '\\' && path[n - 2] != ':') path[n - 1] = 0;
}
