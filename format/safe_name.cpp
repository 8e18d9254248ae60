// The one decision whether an entry name may be written below the destination folder, on the
// stored bytes of a name and on the UTF-16 characters of a name decoded from UTF-8.
#include "format/safe_name.h"

#include "format/path_separator.h"

namespace {

// A UTF-16 unit is looked at as the ASCII character it may pass for. The look-alikes are the
// characters that the best-fit tables of the Windows code pages (ANSI and OEM) turn into one of
// the four characters that shape a path; the superscript digits are read as digits in device
// names by Windows itself.
struct LookAlike {
    uint16_t character;
    char plain;
};
const LookAlike LookAlikes[] = {
    {0x00B4, '/'},    // acute accent (best fit on 1253)
    {0x2044, '/'},    // fraction slash
    {0x2215, '/'},    // division slash
    {0xFF0F, '/'},    // fullwidth solidus
    {0x00A5, '\\'},   // yen sign (0x5C on 932)
    {0x20A9, '\\'},   // won sign (0x5C on 949)
    {0x2216, '\\'},   // set minus
    {0xFF3C, '\\'},   // fullwidth reverse solidus
    {0x0589, ':'},    // Armenian full stop
    {0x2236, ':'},    // ratio
    {0xFF1A, ':'},    // fullwidth colon
    {0x2026, '.'},    // horizontal ellipsis (best fit on the OEM pages)
    {0xFF0E, '.'},    // fullwidth full stop
    {0x00B9, '1'},    // superscript one
    {0x00B2, '2'},    // superscript two
    {0x00B3, '3'},    // superscript three
};

// The stored bytes that spell superscript one, two and three in the system's code page.
uint8_t CodePageSuperscripts[3] = {0xB9, 0xB2, 0xB3};

unsigned StoredCharacter(uint8_t c) {
    for (int k = 0; k < 3; k++)
        if (c >= 0x80 && c == CodePageSuperscripts[k]) return '1' + k;
    return c;
}

unsigned RuleCharacter(uint16_t c) {
    for (const LookAlike& look : LookAlikes)
        if (look.character == c) return (unsigned char)look.plain;
    return c;
}

// The name the rule reads: stored bytes read through StoredCharacter, or UTF-16 units read
// through RuleCharacter. One body of code serves both (the stub carries it once). A superscript
// digit read as a digit can only refuse a name: digits matter to the rule in device names alone.
struct RuleText {
    const void* text;
    bool wide;
    unsigned At(uint32_t i) const {
        return wide ? RuleCharacter(static_cast<const uint16_t*>(text)[i])
                    : StoredCharacter((uint8_t)static_cast<const char*>(text)[i]);
    }
};

unsigned UpperCase(unsigned c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// True when the length characters at start equal word (upper case) without regard to case.
bool EqualsWord(const RuleText& name, uint32_t start, uint32_t length, const char* word) {
    uint32_t i = 0;
    for (; i < length && word[i] != 0; i++)
        if (UpperCase(name.At(start + i)) != (unsigned char)word[i]) return false;
    return i == length && word[i] == 0;
}

// Devices that Windows opens in place of a file of that name, in any folder.
const char* const DeviceNames[] = { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };

// True when the component [start, end) names a reserved device. Windows looks only at the part
// before the first '.' with trailing spaces dropped: "con", "NUL.txt" and "COM1 .log" all open
// the device.
bool IsDeviceName(const RuleText& name, uint32_t start, uint32_t end) {
    uint32_t stem = start;
    while (stem < end && name.At(stem) != '.') stem++;
    while (stem > start && name.At(stem - 1) == ' ') stem--;
    uint32_t length = stem - start;
    for (const char* device : DeviceNames)
        if (EqualsWord(name, start, length, device)) return true;
    return length == 4 && name.At(start + 3) >= '1' && name.At(start + 3) <= '9' &&
           (EqualsWord(name, start, 3, "COM") || EqualsWord(name, start, 3, "LPT"));
}

// A component made only of dots and spaces: Windows reads "..", ".. " and "..." alike as the
// parent folder. An empty component (the end of a folder entry's name, or a doubled separator)
// adds nothing to the path and is allowed.
bool IsDotsAndSpaces(const RuleText& name, uint32_t start, uint32_t end) {
    if (start == end) return false;
    for (uint32_t i = start; i < end; i++)
        if (name.At(i) != '.' && name.At(i) != ' ') return false;
    return true;
}

// After at most one leading separator is dropped, a name is refused when it still starts with a
// separator (a root or a network path), holds a ':' (a drive letter or an alternate data stream)
// or a control character, or has a component of dots and spaces only or naming a device.
bool IsSafe(const RuleText& name) {
    uint32_t start = IsSeparator(name.At(0)) ? 1 : 0;
    if (IsSeparator(name.At(start))) return false;
    for (uint32_t i = start;; i++) {
        unsigned c = name.At(i);
        if (c == 0 || IsSeparator(c)) {
            if (IsDotsAndSpaces(name, start, i) || IsDeviceName(name, start, i)) return false;
            if (c == 0) return true;
            start = i + 1;
        } else if (c < 0x20 || c == ':') {
            return false;
        }
    }
}

}  // namespace

bool IsSafeEntryName(const char* name) { return IsSafe(RuleText{name, false}); }

void SetCodePageSuperscripts(uint8_t one, uint8_t two, uint8_t three) {
    CodePageSuperscripts[0] = one;
    CodePageSuperscripts[1] = two;
    CodePageSuperscripts[2] = three;
}

bool IsSafeEntryName(const uint16_t* name) { return IsSafe(RuleText{name, true}); }
