// Recognises the disks of a set by their volume labels. A disk of a set is labelled "PKBACK#",
// a separator (a space or a '.') and the disk number in decimal: disk 3 reads "PKBACK# 003".
#include "archive/archive_input.h"

static const char DiskLabelPrefix[] = "PKBACK#";
enum { DISK_LABEL_PREFIX_LENGTH = 7, VOLUME_NAME_SIZE = 32 };

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Format notes: the prefix is compared byte for byte, case included ("pkback# 003" is no disk of
// a set). A label without a separator ("PKBACK#3") is none either. After the separator every
// character that is not a digit is passed over ("PKBACK# #3" is disk 3); the search stops at the
// end of the label, and a label with no digit there ("PKBACK# ") is not valid. The digits run to
// the first other character ("PKBACK# 1X" is disk 1) and the number is kept in 16 bits.
uint16_t DiskNumberFromLabel(const char* label) {
    for (int i = 0; i < DISK_LABEL_PREFIX_LENGTH; i++)
        if (label[i] != DiskLabelPrefix[i]) return DISK_NUMBER_INVALID;   // also stops at a NUL

    const char* p = label + DISK_LABEL_PREFIX_LENGTH;
    while (*p != 0 && *p != ' ' && *p != '.') p++;
    if (*p == 0) return DISK_NUMBER_INVALID;

    while (*p != 0 && !IsDigit(*p)) p++;
    if (*p == 0) return DISK_NUMBER_INVALID;

    uint16_t number = 0;
    for (; IsDigit(*p); p++) number = (uint16_t)(number * 10 + (*p - '0'));
    return number;
}

// root is the drive as messages show it ("A:"). The volume query is given "A:\": the NT family
// (and Wine) refuse a root without its trailing backslash.
uint16_t ReadDiskNumber(const char* root) {
    char volumeRoot[4] = { root[0], root[1], '\\', 0 };
    char label[VOLUME_NAME_SIZE + 1];
    label[VOLUME_NAME_SIZE] = 0;
    if (!GetVolumeInformationA(volumeRoot, label, VOLUME_NAME_SIZE, 0, 0, 0, 0, 0))
        return DISK_NUMBER_INVALID;
    return DiskNumberFromLabel(label);
}
