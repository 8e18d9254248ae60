// The one decision whether an entry name may be written below the destination folder.
#include "format/safe_name.h"
#include "format/path_separator.h"

static char UpperCase(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

// True when the length characters at text equal word (upper case) without regard to case.
static bool EqualsWord(const char* text, int length, const char* word) {
    int i = 0;
    for (; i < length && word[i] != 0; i++)
        if (UpperCase(text[i]) != word[i]) return false;
    return i == length && word[i] == 0;
}

// Devices that Windows opens in place of a file of that name, in any folder.
static const char* const DeviceNames[] = { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };

// True when the component [start, end) names a reserved device. Windows looks only at the part
// before the first '.' with trailing spaces dropped: "con", "NUL.txt" and "COM1 .log" all open
// the device.
static bool IsDeviceName(const char* start, const char* end) {
    const char* stem = start;
    while (stem < end && *stem != '.') stem++;
    while (stem > start && stem[-1] == ' ') stem--;
    int length = (int)(stem - start);
    for (const char* device : DeviceNames)
        if (EqualsWord(start, length, device)) return true;
    return length == 4 && start[3] >= '1' && start[3] <= '9' &&
           (EqualsWord(start, 3, "COM") || EqualsWord(start, 3, "LPT"));
}

// A component made only of dots and spaces: Windows reads "..", ".. " and "..." alike as the
// parent folder. An empty component (the end of a folder entry's name, or a doubled separator)
// adds nothing to the path and is allowed.
static bool IsDotsAndSpaces(const char* start, const char* end) {
    if (start == end) return false;
    for (const char* p = start; p < end; p++)
        if (*p != '.' && *p != ' ') return false;
    return true;
}

// After at most one leading separator is dropped, a name is refused when it still starts with a
// separator (a root or a network path), holds a ':' (a drive letter or an alternate data stream)
// or a control character, or has a component of dots and spaces only or naming a device.
bool IsSafeEntryName(const char* name) {
    if (IsSeparator(*name)) name++;
    if (IsSeparator(*name)) return false;
    const char* start = name;
    for (const char* p = name;; p++) {
        char c = *p;
        if (c == 0 || IsSeparator(c)) {
            if (IsDotsAndSpaces(start, p) || IsDeviceName(start, p)) return false;
            if (c == 0) return true;
            start = p + 1;
        } else if ((unsigned char)c < 0x20 || c == ':') {
            return false;
        }
    }
}
