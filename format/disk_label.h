// The volume labels of a set spread over several disks: "PKBACK#", a separator (a space or a
// '.') and the disk number in decimal; disk 3 is labelled "PKBACK# 003". mksfx writes them, the
// stub reads them.
#pragma once
#include <stdint.h>

#define DISK_LABEL_PREFIX "PKBACK#"
enum { DISK_LABEL_PREFIX_LENGTH = 7, DISK_NUMBER_INVALID = 0xFFFF };

// The disk number of a label, or DISK_NUMBER_INVALID when the label is not one of a set.
uint16_t DiskNumberFromLabel(const char* label);
