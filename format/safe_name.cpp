// The one decision whether an entry name may be written below the destination folder, on the
// stored bytes of a name and on the UTF-16 characters of a name decoded from UTF-8.
#include "format/safe_name.h"

namespace {

// A byte is looked at as it is (0x00-0xFF, whatever the sign of char).
unsigned RuleCharacter(char c) { return (unsigned char)c; }

// A UTF-16 unit is looked at as the ASCII character it may pass for. The look-alikes are the
// characters that the best-fit tables of the Windows code pages (ANSI and OEM) turn into one of
// the four characters that shape a path; the superscript digits are read as digits in device
// names by Windows itself.
unsigned RuleCharacter(uint16_t c) {
    switch (c) {
    case 0x00B4:   // acute accent (best fit on 1253)
    case 0x2044:   // fraction slash
    case 0x2215:   // division slash
    case 0xFF0F:   // fullwidth solidus
        return '/';
    case 0x00A5:   // yen sign (0x5C on 932)
    case 0x20A9:   // won sign (0x5C on 949)
    case 0x2216:   // set minus
    case 0xFF3C:   // fullwidth reverse solidus
        return '\\';
    case 0x0589:   // Armenian full stop
    case 0x2236:   // ratio
    case 0xFF1A:   // fullwidth colon
        return ':';
    case 0x2026:   // horizontal ellipsis (best fit on the OEM pages)
    case 0xFF0E:   // fullwidth full stop
        return '.';
    case 0x00B9:
        return '1';
    case 0x00B2:
        return '2';
    case 0x00B3:
        return '3';
    default:
        return c;
    }
}

bool IsSeparatorCharacter(unsigned c) { return c == '\\' || c == '/'; }

unsigned UpperCase(unsigned c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// True when the length characters at text equal word (upper case) without regard to case.
template <typename Char>
bool EqualsWord(const Char* text, int length, const char* word) {
    int i = 0;
    for (; i < length && word[i] != 0; i++)
        if (UpperCase(RuleCharacter(text[i])) != (unsigned char)word[i]) return false;
    return i == length && word[i] == 0;
}

// Devices that Windows opens in place of a file of that name, in any folder.
const char* const DeviceNames[] = { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };

// True when the component [start, end) names a reserved device. Windows looks only at the part
// before the first '.' with trailing spaces dropped: "con", "NUL.txt" and "COM1 .log" all open
// the device.
template <typename Char>
bool IsDeviceName(const Char* start, const Char* end) {
    const Char* stem = start;
    while (stem < end && RuleCharacter(*stem) != '.') stem++;
    while (stem > start && RuleCharacter(stem[-1]) == ' ') stem--;
    int length = (int)(stem - start);
    for (const char* device : DeviceNames)
        if (EqualsWord(start, length, device)) return true;
    return length == 4 && RuleCharacter(start[3]) >= '1' && RuleCharacter(start[3]) <= '9' &&
           (EqualsWord(start, 3, "COM") || EqualsWord(start, 3, "LPT"));
}

// A component made only of dots and spaces: Windows reads "..", ".. " and "..." alike as the
// parent folder. An empty component (the end of a folder entry's name, or a doubled separator)
// adds nothing to the path and is allowed.
template <typename Char>
bool IsDotsAndSpaces(const Char* start, const Char* end) {
    if (start == end) return false;
    for (const Char* p = start; p < end; p++)
        if (RuleCharacter(*p) != '.' && RuleCharacter(*p) != ' ') return false;
    return true;
}

// After at most one leading separator is dropped, a name is refused when it still starts with a
// separator (a root or a network path), holds a ':' (a drive letter or an alternate data stream)
// or a control character, or has a component of dots and spaces only or naming a device.
template <typename Char>
bool IsSafe(const Char* name) {
    if (IsSeparatorCharacter(RuleCharacter(*name))) name++;
    if (IsSeparatorCharacter(RuleCharacter(*name))) return false;
    const Char* start = name;
    for (const Char* p = name;; p++) {
        unsigned c = RuleCharacter(*p);
        if (c == 0 || IsSeparatorCharacter(c)) {
            if (IsDotsAndSpaces(start, p) || IsDeviceName(start, p)) return false;
            if (c == 0) return true;
            start = p + 1;
        } else if (c < 0x20 || c == ':') {
            return false;
        }
    }
}

}  // namespace

bool IsSafeEntryName(const char* name) { return IsSafe(name); }

bool IsSafeEntryName(const uint16_t* name) { return IsSafe(name); }
