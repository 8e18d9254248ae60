// The volume labels of a set spread over several disks: "PKBACK#", a separator (a space or a
// '.') and the disk number in decimal; disk 3 is labelled "PKBACK# 003". mksfx writes them, the
// stub reads them.
#pragma once
#include <stdint.h>

#define DISK_LABEL_PREFIX "PKBACK#"
enum { DISK_LABEL_PREFIX_LENGTH = 7, DISK_NUMBER_INVALID = 0xFFFF };

// The disk number of a label, or DISK_NUMBER_INVALID when the label is not one of a set.
uint16_t DiskNumberFromLabel(const char* label);

// The name of a disk's file: the self-extractor's path with ".EXE" or ".ZIP" in place of the
// extension of its last component (A:\SETUP.EXE becomes A:\SETUP.ZIP), appended when that has
// none (A:\SETUP becomes A:\SETUP.ZIP); a '.' in a folder name is never the extension. name
// needs room for selfPath and 4 more characters and the NUL.
void DiskFileName(char* name, const char* selfPath, bool useExe);
