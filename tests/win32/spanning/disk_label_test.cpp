// Volume labels of a set's disks: the parsing of "PKBACK#" labels, and ReadDiskNumber asking the
// drive after each disk swap within one running process.
#include <gtest/gtest.h>
#include <windows.h>

#include "archive/archive_input.h"
#include "mount_drive.h"
#include "scratch_disks.h"

namespace {

struct LabelCase {
    const char* label;
    uint16_t disk;   // DISK_NUMBER_INVALID when the label is not one of a set
    const char* what;
};

const LabelCase LabelCases[] = {
    {"PKBACK# 003", 3, "the usual label"},
    {"PKBACK#.3", 3, "a '.' as the separator"},
    {"PKBACK# 1X", 1, "digits end at the first other character"},
    {"PKBACK# 12 7", 12, "only the first run of digits counts"},
    {"PKBACK# #7", 7, "non-digits after the separator are passed over"},
    {"PKBACK#X 12", 12, "the separator need not follow the prefix at once"},
    {"PKBACK# 000", 0, "disk 0 is a number like any other"},
    {"PKBACK# 65537", 1, "the number is kept in 16 bits"},
    {"PKBACK#3", DISK_NUMBER_INVALID, "no separator"},
    {"pkback# 003", DISK_NUMBER_INVALID, "the prefix is case-sensitive"},
    {"BACKUP 003", DISK_NUMBER_INVALID, "another prefix"},
    {"PKBACK# ", DISK_NUMBER_INVALID, "a separator and then the end of the label"},
    {"PKBACK#. x", DISK_NUMBER_INVALID, "a separator and no digit before the end"},
    {"PKBACK", DISK_NUMBER_INVALID, "shorter than the prefix"},
    {"", DISK_NUMBER_INVALID, "no label"},
};

class DiskLabelTable : public testing::TestWithParam<LabelCase> {};

TEST_P(DiskLabelTable, DiskNumberFromLabel) {
    const LabelCase& c = GetParam();
    EXPECT_EQ(c.disk, DiskNumberFromLabel(c.label)) << c.what << ": \"" << c.label << "\"";
}

INSTANTIATE_TEST_SUITE_P(Labels, DiskLabelTable, testing::ValuesIn(LabelCases));

// A label that fills the 32-byte volume name buffer with digits: the search stays inside it.
TEST(DiskLabel, DigitsRunToTheEndOfALongLabel) {
    char label[32];
    memcpy(label, "PKBACK# ", 8);
    memset(label + 8, '0', 22);
    label[30] = '9';
    label[31] = 0;
    EXPECT_EQ(9, DiskNumberFromLabel(label));
}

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
