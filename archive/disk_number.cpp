// Reads the disk number of the disk in a drive from its volume label.
#include "archive/archive_input.h"
#include "format/disk_label.h"

enum { VOLUME_NAME_SIZE = 32 };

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
