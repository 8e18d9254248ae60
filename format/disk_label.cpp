// Recognises the disks of a set by their volume labels.
#include "format/disk_label.h"
#include "format/path_separator.h"

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Format notes: the prefix is compared byte for byte, case included ("pkback# 003" is no disk of
// a set). A label without a separator ("PKBACK#3") is none either. After the separator every
// character that is not a digit is passed over ("PKBACK# #3" is disk 3); the search stops at the
// end of the label, and a label with no digit there ("PKBACK# ") is not valid. The digits run to
// the first other character ("PKBACK# 1X" is disk 1) and the number is kept in 16 bits.
uint16_t DiskNumberFromLabel(const char* label) {
    for (int i = 0; i < DISK_LABEL_PREFIX_LENGTH; i++)
        if (label[i] != DISK_LABEL_PREFIX[i]) return DISK_NUMBER_INVALID;   // also stops at a NUL

    const char* p = label + DISK_LABEL_PREFIX_LENGTH;
    while (*p != 0 && *p != ' ' && *p != '.') p++;
    if (*p == 0) return DISK_NUMBER_INVALID;

    while (*p != 0 && !IsDigit(*p)) p++;
    if (*p == 0) return DISK_NUMBER_INVALID;

    uint16_t number = 0;
    for (; IsDigit(*p); p++) number = (uint16_t)(number * 10 + (*p - '0'));
    return number;
}

void DiskFileName(char* name, const char* selfPath, bool useExe) {
    uint32_t length = 0, nameStart = 0;
    for (; selfPath[length]; length++) {
        name[length] = selfPath[length];
        // The last component starts after the last separator; the first character never counts.
        if (length > 1 && IsSeparator(selfPath[length - 1])) nameStart = length;
    }
    uint32_t extension = length;
    for (uint32_t i = nameStart; i < length; i++)
        if (name[i] == '.') extension = i;
    const char* added = useExe ? ".EXE" : ".ZIP";
    for (uint32_t i = 0; i <= 4; i++) name[extension + i] = added[i];
}
