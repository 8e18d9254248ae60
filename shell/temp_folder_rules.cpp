/*
 * Builds the name of the folder made for one run from the temporary folder's path and a number,
 * and sorts each entry a folder search returns into skip, descend, unlink or delete. The char and
 * UTF-16 overloads share one template, so both kinds of name are judged alike.
 */
#include "shell/temp_folder_rules.h"

bool ComposeTempFolderName(const char* tempPath, uint32_t number, char* out, uint32_t capacity) {
    static const char digits[] = "0123456789ABCDEF";
    uint32_t n = 0;
    while (tempPath[n] && n < capacity) {
        out[n] = tempPath[n];
        ++n;
    }
    bool separator = n > 0 && (out[n - 1] == '\\' || out[n - 1] == '/');
    // "BSX" + 8 digits + ".tmp" + NUL, and the separator when one is missing.
    uint32_t needed = n + (separator ? 0 : 1) + 3 + 8 + 4 + 1;
    // A tempPath that is not yet at its NUL here means the copy stopped at capacity before the
    // path ended.
    if (tempPath[n] || needed > capacity) {
        if (capacity) out[0] = 0;
        return false;
    }
    if (!separator) out[n++] = '\\';
    out[n++] = 'B';
    out[n++] = 'S';
    out[n++] = 'X';
    // Eight hexadecimal digits, most significant first: number 0x1A2B gives BSX00001A2B.
    for (int shift = 28; shift >= 0; shift -= 4) out[n++] = digits[(number >> shift) & 15];
    out[n++] = '.';
    out[n++] = 't';
    out[n++] = 'm';
    out[n++] = 'p';
    out[n] = 0;
    return true;
}

namespace {

template <typename Char>
RemovalStep StepFor(const Char* name, uint32_t attributes) {
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) return REMOVAL_SKIP;
    // A directory that has the reparse-point bit set is only unlinked and never walked, so removal
    // cannot leave the folder.
    if (attributes & REMOVAL_ATTRIBUTE_DIRECTORY)
        return (attributes & REMOVAL_ATTRIBUTE_REPARSE_POINT) ? REMOVAL_UNLINK_FOLDER : REMOVAL_DESCEND;
    return REMOVAL_DELETE_FILE;
}

}  // namespace

RemovalStep ChooseRemovalStep(const char* name, uint32_t attributes) { return StepFor(name, attributes); }
RemovalStep ChooseRemovalStep(const uint16_t* name, uint32_t attributes) { return StepFor(name, attributes); }
