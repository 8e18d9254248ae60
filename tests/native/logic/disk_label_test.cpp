// The disk number of a volume label, and the name of a disk's file. The wiring (ReadDiskNumber asking a real drive) runs under
// Wine in tests/win32/spanning/disk_label_test.cpp.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exact_text.h"
#include "format/disk_label.h"

namespace {

struct LabelCase {
    const char* label;
    const char* what;
    uint16_t disk;  // DISK_NUMBER_INVALID when the label is not one of a set
};

// Failures name the case by what it is.
void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.what; }

const std::string LongDigits = "PKBACK# " + std::string(22, '0') + "9";  // fills a 32-byte label buffer

const LabelCase LabelCases[] = {
    {"PKBACK# 003", "the usual label", 3},
    {"PKBACK#.3", "a '.' as the separator", 3},
    {"PKBACK# 1X", "digits end at the first other character", 1},
    {"PKBACK# 12 7", "only the first run of digits counts", 12},
    {"PKBACK# #7", "non-digits after the separator are passed over", 7},
    {"PKBACK#X 12", "the separator need not follow the prefix at once", 12},
    {"PKBACK# 000", "disk 0 is a number like any other", 0},
    {"PKBACK# 65535", "the largest 16-bit number is the invalid mark itself", DISK_NUMBER_INVALID},
    {"PKBACK# 65537", "the number is kept in 16 bits", 1},
    {LongDigits.c_str(), "digits that run to the end of a full label buffer", 9},
    {"PKBACK#3", "no separator", DISK_NUMBER_INVALID},
    {"pkback# 003", "the prefix is case-sensitive", DISK_NUMBER_INVALID},
    {"BACKUP 003", "another prefix", DISK_NUMBER_INVALID},
    {"PKBACK# ", "a separator and then the end of the label", DISK_NUMBER_INVALID},
    {"PKBACK#. x", "a separator and no digit before the end", DISK_NUMBER_INVALID},
    {"PKBACK#", "the prefix alone", DISK_NUMBER_INVALID},
    {"PKBACK", "shorter than the prefix", DISK_NUMBER_INVALID},
    {"", "no label", DISK_NUMBER_INVALID},
};

class DiskLabel : public testing::TestWithParam<LabelCase> {};

TEST_P(DiskLabel, DiskNumberFromLabel) {
    const LabelCase& c = GetParam();
    EXPECT_EQ(c.disk, DiskNumberFromLabel(ExactText(c.label).get())) << c.what << ": \"" << c.label << "\"";
}

INSTANTIATE_TEST_SUITE_P(Labels, DiskLabel, testing::ValuesIn(LabelCases));

// The file of a disk: the self-extractor's path with its extension replaced or appended. The
// name buffer is exactly the path, 4 more characters and the NUL, so nothing may pass it.
struct FileNameCase {
    const char* selfPath;
    bool useExe;
    const char* what;
    const char* name;
};

const FileNameCase FileNameCases[] = {
    {"A:\\SETUP.EXE", false, "the extension replaced", "A:\\SETUP.ZIP"},
    {"A:\\SETUP.EXE", true, "the same extension written again", "A:\\SETUP.EXE"},
    {"A:\\SETUP", false, "no extension: appended", "A:\\SETUP.ZIP"},
    {"A:\\my.dir\\SETUP", false, "a dot in a folder is no extension", "A:\\my.dir\\SETUP.ZIP"},
    {"A:/x.y/setup.exe", true, "'/' separates too", "A:/x.y/setup.EXE"},
    {"A:\\a.b.c", false, "the last dot starts the extension", "A:\\a.b.ZIP"},
    {".profile", false, "a leading dot is the extension", ".ZIP"},
    {"\\SETUP", false, "a leading separator does not start the name", "\\SETUP.ZIP"},
    {"", false, "an empty path", ".ZIP"},
};

class DiskFile : public testing::TestWithParam<FileNameCase> {};

TEST_P(DiskFile, DiskFileName) {
    const FileNameCase& c = GetParam();
    std::string path = c.selfPath;
    std::unique_ptr<char[]> name(new char[path.size() + 4 + 1]);
    DiskFileName(name.get(), ExactText(path).get(), c.useExe);
    EXPECT_EQ(std::string(c.name), name.get()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Names, DiskFile, testing::ValuesIn(FileNameCases));

}  // namespace
