// Reads the command tail: the auto-mode switch and its folder, the silent switch and its folder,
// and "-info". Only the first switch is examined for auto and silent mode; "-info" counts as a
// word of its own wherever it stands.
//
// Format notes: the word is folded to upper case by clearing bit 5 of every byte up to the first
// space, which is right for the letters and turns some other characters into control bytes
// (':' becomes 0x1A); a folder written right after the word, without a space, is folded with it
// and taken from the first character after the word ("-autoc:\dir" gives "C\x1A\DIR"). A word
// shorter than both switch words is no switch at all; a longer one that starts with a switch
// word counts as that word ("-autox" is AUTO with the folder "X"). The NOAUTO word is tried
// first. An unquoted folder is the whole rest of the tail, spaces and later switches included; a
// quoted one ends at the next quote or, when the quote is never closed, at the end of the tail.
#include "program/command_switch.h"

static const char InfoSwitch[] = "-info";

static uint32_t Length(const char* text) {
    uint32_t n = 0;
    while (text[n]) ++n;
    return n;
}

// True when text begins with word (its whole length); stops at the first difference, so it
// never reads past the end of text.
static bool StartsWith(const char* text, const char* word) {
    for (; *word; ++word, ++text)
        if (*text != *word) return false;
    return true;
}

// The folder after a switch word: p stands after the word. Leading spaces are passed over; a
// quoted folder ends at the next quote or at the end of the tail, an unquoted one at the end.
static void ReadFolder(const char* p, const char** folder, uint32_t* folderLength) {
    while (*p == ' ') ++p;
    if (!*p) return;
    bool quoted = *p == '"';
    if (quoted) ++p;
    const char* end = p;
    while (*end && !(quoted && *end == '"')) ++end;
    *folder = p;
    *folderLength = static_cast<uint32_t>(end - p);
}

AutoSwitch ReadAutoSwitch(char* tail, const char* autoWord, const char* noAutoWord,
                          const char** folder, uint32_t* folderLength) {
    *folder = 0;
    *folderLength = 0;

    char* p = tail;
    while (*p && *p != '-' && *p != '/') ++p;
    if (!*p) return AUTO_SWITCH_NONE;
    char* word = p + 1;

    uint32_t shortest = Length(autoWord);
    if (Length(noAutoWord) < shortest) shortest = Length(noAutoWord);
    if (Length(word) < shortest) return AUTO_SWITCH_NONE;

    for (char* c = word; *c && *c != ' '; ++c) *c = static_cast<char>(*c & 0xDF);

    if (StartsWith(word, noAutoWord)) return AUTO_SWITCH_OFF;
    if (!StartsWith(word, autoWord)) return AUTO_SWITCH_NONE;

    // No folder leaves *folder 0: the caller keeps the configured one.
    ReadFolder(word + Length(autoWord), folder, folderLength);
    return AUTO_SWITCH_ON;
}

// The silent word is compared without folding the tail: the word alone, in any case, and a
// longer word ("-silently") is not it.
bool ReadSilentSwitch(const char* tail, const char* silentWord, const char** folder, uint32_t* folderLength) {
    *folder = 0;
    *folderLength = 0;
    const char* p = tail;
    while (*p && *p != '-' && *p != '/') ++p;
    if (!*p) return false;
    ++p;
    for (; *silentWord; ++silentWord, ++p)
        if ((*p & 0xDF) != *silentWord) return false;
    if (*p != 0 && *p != ' ') return false;
    ReadFolder(p, folder, folderLength);
    return true;
}

// A word ends at a space or at the end of the tail; text between double quotes belongs to one
// word, spaces included, so a quoted folder never holds the switch.
bool AsksForInfo(const char* tail) {
    bool quoted = false;
    bool wordStart = true;
    for (; *tail; ++tail) {
        if (!quoted && wordStart && StartsWith(tail, InfoSwitch)) {
            char after = tail[sizeof InfoSwitch - 1];
            if (after == 0 || after == ' ') return true;
        }
        if (*tail == '"') quoted = !quoted;
        wordStart = !quoted && *tail == ' ';
    }
    return false;
}
