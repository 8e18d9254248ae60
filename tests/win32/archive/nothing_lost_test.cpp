// Nothing lost when an entry fails: no file stays under the entry's name, no temporary file stays
// beside it, and a file the entry was to replace is as it was, byte for byte. A replacement that
// succeeds leaves the new file alone, stamped.
#include <stdlib.h>

#include "extraction_test.h"

#include "archive/record_walker.h"
#include "base/shared_state.h"
#include "test_run_hooks.h"

namespace {

const uint32_t kStamp = DosStamp(2021, 6, 15, 10, 20, 30);

// An older file's bytes: not text of the fixtures, longer than a block, with a zero byte.
std::string OldBytes(size_t n) {
    std::string out;
    for (size_t i = 0; i < n; i++) out += char((i * 131 + 7) % 251);
    return out;
}

// big.zip: first.txt (700 bytes), big.txt (300000); damaged_half.zip the same with big.txt's
// stream turning invalid half-way. The destination holds an older big.txt of 40000 bytes.
class FailedReplacement : public ExtractionTest {
protected:
    void SetUp() override {
        ExtractionTest::SetUp();
        ASSERT_TRUE(CreateDirectoryA(destination_.c_str(), nullptr));
        WriteFileBytes(Out("big.txt"), old_);
    }
    const std::string old_ = OldBytes(40000);
};

// Every way an entry that replaces a file can fail part-way, with and without the question.
TEST_F(FailedReplacement, TheOldFileStaysByteForByte) {
    // The user stops the run (Yes at the abort question) in the middle of big.txt.
    runhooks::Reset();
    runhooks::StopAfter = 60;   // of big.txt's 146 chances to stop (first.txt has one)
    EXPECT_EQ(RUN_STOPPED, Extract("big.exe", {}, "", true));
    EXPECT_EQ(old_, ReadFileBytes(Out("big.txt")));
    EXPECT_EQ(700u, ReadFileBytes(Out("first.txt")).size()) << "the entry before is whole";
    EXPECT_EQ("big.txt first.txt", ListFolder(destination_));
    runhooks::Reset();

    // The stream is damaged half-way: Bad CRC of the incomplete data, after Yes at the question.
    EXPECT_EQ(2, Extract("damaged_half.zip",
                         {{"File " + Out("first.txt") + " already exists.  Overwrite file?", IDYES},
                          {"File " + Out("big.txt") + " already exists.  Overwrite file?", IDYES},
                          {"ZIP damaged: file " + Out("big.txt") + ": Bad CRC ", IDOK, true}}));
    EXPECT_EQ(old_, ReadFileBytes(Out("big.txt")));
    EXPECT_EQ("big.txt first.txt", ListFolder(destination_));
}

// A stop in the middle of a large new file leaves nothing of it.
TEST_F(FailedReplacement, StopInANewFileLeavesNothing) {
    ASSERT_TRUE(DeleteFileA(Out("big.txt").c_str()));
    runhooks::Reset();
    runhooks::StopAfter = 60;
    EXPECT_EQ(RUN_STOPPED, Extract("big.exe"));
    runhooks::Reset();
    EXPECT_EQ("first.txt", ListFolder(destination_));
}

// A read-only file is refused as before (creating it anew is refused), and stays.
TEST_F(FailedReplacement, ReadOnlyFileIsRefusedAndStays) {
    ASSERT_TRUE(SetFileAttributesA(Out("big.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(2, Extract("big.exe", {ErrorBox("Can't create output file: " + Out("big.txt"))}, "", true));
    SetFileAttributesA(Out("big.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(old_, ReadFileBytes(Out("big.txt")));
    EXPECT_EQ("big.txt first.txt", ListFolder(destination_));
}

// A replacement that succeeds: the new file in place, stamped, nothing beside it.
TEST_F(FailedReplacement, ASuccessfulReplacementLeavesOnlyTheNewFile) {
    EXPECT_EQ(0, Extract("big.exe", {}, "", true));
    EXPECT_EQ(300000u, ReadFileBytes(Out("big.txt")).size());
    EXPECT_EQ(kStamp, DosStampOf(Out("big.txt")));
    EXPECT_EQ("big.txt first.txt", ListFolder(destination_));
}

// Names outside the code page go through the wide calls, their replacement too: the second run
// replaces every file and leaves the same tree, nothing beside it.
TEST_F(FailedReplacement, WideNamesAreReplacedInPlace) {
    ASSERT_EQ(0, Extract("utf8_names.exe"));
    const std::string tree = ListTreeUtf8(destination_);
    EXPECT_EQ(0, Extract("utf8_names.exe", {}, "", true));
    EXPECT_EQ(tree, ListTreeUtf8(destination_));
    EXPECT_EQ(old_, ReadFileBytes(Out("big.txt")));
}

// The drive that fills up: drive S: of the prefix, a file system of 256 KiB that small_drive.sh
// mounts around the CTest test archive_small_drive. Where the machine refuses the mount, the
// tests skip and say why (the native stand-in's full_drive cases still fail the write).
class SmallDrive : public ExtractionTest {
protected:
    void SetUp() override {
        ExtractionTest::SetUp();
        const char* folder = getenv("SFX_SMALL_DRIVE");
        if (folder == nullptr) GTEST_SKIP() << "runs as the CTest test archive_small_drive, which mounts the drive";
        std::string refused = ReadFileBytes(WindowsPathOfUnix(folder) + ".refused");
        if (!refused.empty()) GTEST_SKIP() << "no small drive: " << refused;
        if (GetDriveTypeA("S:\\") == DRIVE_NO_ROOT_DIR) GTEST_SKIP() << "drive S: is not mapped (no WINEPREFIX?)";
        RemoveFolderTree(drive_);
        ASSERT_TRUE(CreateDirectoryA(drive_.c_str(), nullptr));
    }
    void TearDown() override {
        RemoveFolderTree(drive_);
        ExtractionTest::TearDown();
    }
    std::string Run(const std::string& fixture, bool overwrite) {
        if (!OpenArchiveFile(FixturePath(fixture))) return "cannot open " + fixture;
        PrepareRun(drive_, overwrite, "");
        int result = RunWithBoxes({ErrorBox("Error writing to " + JoinPath(drive_, "big.txt") +
                                            ".  Possible cause: disk full.")});
        return std::to_string(result);
    }
    const std::string drive_ = "S:\\out";
};

TEST_F(SmallDrive, ANewFileThatDoesNotFitLeavesNothing) {
    EXPECT_EQ("2", Run("big.exe", false));
    EXPECT_EQ("first.txt", ListFolder(drive_));
    EXPECT_EQ(700u, ReadFileBytes(JoinPath(drive_, "first.txt")).size());
}

TEST_F(SmallDrive, AReplacementThatDoesNotFitKeepsTheOldFile) {
    const std::string old = OldBytes(100000);
    WriteFileBytes(JoinPath(drive_, "big.txt"), old);
    EXPECT_EQ("2", Run("big.exe", true));
    EXPECT_EQ(old, ReadFileBytes(JoinPath(drive_, "big.txt")));
    EXPECT_EQ("big.txt first.txt", ListFolder(drive_));
}

}  // namespace
