// Volume labels of a set's disks: ReadDiskNumber asking the drive after each disk swap within one
// running process. The parsing of "PKBACK#" labels is table-tested natively in
// tests/native/logic/disk_label_test.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include "archive/archive_input.h"
#include "mount_drive.h"
#include "scratch_disks.h"

namespace {

// The drive's label as Windows reports it, and the disk number ReadDiskNumber makes of it, after
// each swap of the folder mapped to A: within this one process (Wine's mount manager would
// otherwise keep reporting the first label it saw).
TEST(DiskLabel, ReadDiskNumberFollowsEachSwap) {
    struct Disk {
        const char* label;
        uint16_t disk;
    } const disks[] = {
        {"PKBACK# 001", 1}, {"PKBACK# 002", 2}, {"BACKUP 003", DISK_NUMBER_INVALID},
        {"", DISK_NUMBER_INVALID}, {"PKBACK#.3", 3}, {"PKBACK# 001", 1},
    };
    int index = 0;
    for (const Disk& d : disks) {
        std::string folder = MakeScratchFolder("disk" + std::to_string(index++));
        WriteVolumeLabel(folder, d.label);
        std::string unixFolder = UnixPathOf(folder);
        ASSERT_FALSE(unixFolder.empty());
        ASSERT_TRUE(MountRemovableDrive('a', unixFolder.c_str())) << "error " << GetLastError();

        char label[64] = "(none)";
        BOOL known = GetVolumeInformationA("A:\\", label, 32, 0, 0, 0, 0, 0);
        if (d.label[0] != 0) {
            ASSERT_TRUE(known);
            EXPECT_STREQ(d.label, label);
        }
        EXPECT_EQ((UINT)DRIVE_REMOVABLE, GetDriveTypeA("A:\\"));
        EXPECT_EQ(d.disk, ReadDiskNumber("A:")) << "label \"" << d.label << "\"";
    }
}

}  // namespace
