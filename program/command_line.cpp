// The command tail. Only the first switch is examined; its words are catalogue entries 9
// ("AUTO") and 7 ("NOAUTO"), so a catalogue with other words changes what is accepted.
//
// Format notes: the word is folded to upper case by clearing bit 5 of every byte up to the first
// space, which is right for the letters and turns some other characters into control bytes
// (':' becomes 0x1A); a folder written right after the word, without a space, is folded with it.
#include "program/command_line.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/paths.h"
#include "base/shared_state.h"

static const char InfoSwitch[] = "-info";

// True when text begins with word (its whole length); stops at the first difference, so it
// never reads past the end of text.
static bool StartsWith(const char* text, const char* word) {
    for (; *word; ++word, ++text)
        if (*text != *word) return false;
    return true;
}

void ParseCommandLine(char* tail) {
    const char* noAuto = CatalogueText(MSG_WORD_NOAUTO);
    const char* autoWord = CatalogueText(MSG_WORD_AUTO);

    char* p = tail;
    while (*p && *p != '-' && *p != '/') ++p;
    if (!*p) return;
    char* word = p + 1;

    uint32_t shortest = TextLength(autoWord);
    if (TextLength(noAuto) < shortest) shortest = TextLength(noAuto);
    if (TextLength(word) < shortest) return;

    for (char* c = word; *c && *c != ' '; ++c) *c = static_cast<char>(*c & 0xDF);

    if (StartsWith(word, noAuto)) {
        AutoMode = false;
        return;
    }
    if (!StartsWith(word, autoWord)) return;
    AutoMode = true;

    p = word + TextLength(autoWord);
    while (*p == ' ') ++p;
    if (!*p) return;  // no folder: DestinationFolder keeps the one from the configuration
    if (*p == '"') {
        CopyText(DestinationFolder, p + 1, PATH_BUFFER);
        for (char* c = DestinationFolder; *c; ++c)
            if (*c == '"') {
                *c = 0;
                break;
            }
    } else {
        CopyText(DestinationFolder, p, PATH_BUFFER);  // the whole rest, spaces included
    }
}

bool AsksForInfo(const char* tail) {
    for (; *tail; ++tail)
        if (StartsWith(tail, InfoSwitch)) return true;
    return false;
}
