// Writing the entries: contents, folders, time stamps, progress counters, the overwrite
// question, and the failures of the extraction with their messages.
#include "extraction_test.h"

#include "archive/record_walker.h"
#include "base/shared_state.h"

namespace {

using EntryExtraction = ExtractionTest;

const uint32_t kStamp = DosStamp(2021, 6, 15, 10, 20, 30);

// basic.zip: a folder entry, nested folders, empty files (stored and deflated), a stored entry
// of 5000 bytes, a deflated one of 300000 bytes, a name with a space, an empty folder entry.
TEST_F(EntryExtraction, WritesFilesFoldersAndTimeStamps) {
    EXPECT_EQ(0, Extract("basic.exe"));
    EXPECT_EQ("docs empty folder empty-deflated.txt empty.txt nested stored.bin with space", ListFolder(destination_));
    EXPECT_EQ("", ListFolder(Out("empty folder")));
    EXPECT_TRUE(FolderExists(Out("empty folder")));
    EXPECT_EQ(3000u, ReadFileBytes(Out("docs/readme.txt")).size());
    EXPECT_EQ(0u, ReadFileBytes(Out("empty.txt")).size());
    EXPECT_EQ(0u, ReadFileBytes(Out("empty-deflated.txt")).size());
    EXPECT_EQ(100u, ReadFileBytes(Out("nested/a/b/deep.txt")).size());
    EXPECT_EQ(300000u, ReadFileBytes(Out("with space/big file.txt")).size());
    EXPECT_EQ(0u, ReadFileBytes(Out("stored.bin")).find("line 9 of the fixture"));
    EXPECT_EQ(kStamp, DosStampOf(Out("stored.bin")));
    EXPECT_EQ(kStamp, DosStampOf(Out("empty.txt")));
    EXPECT_EQ(kStamp, DosStampOf(Out("with space/big file.txt")));
    EXPECT_EQ(DosStamp(1999, 12, 31, 23, 59, 58), DosStampOf(Out("nested/a/b/deep.txt")));
}

// Only full 2048-byte blocks pass through FlushOutput and count; the last part of each file
// does not: 3000 -> 2048, 5000 -> 4096, 300000 -> 299008, 100 and the empty files -> 0.
// Files are counted whether empty or not; folders are not.
TEST_F(EntryExtraction, ProgressCountersAdvanceByFullBlocks) {
    EXPECT_EQ(0, Extract("basic.exe"));
    EXPECT_EQ(2048u + 4096u + 299008u, BytesDone);
    EXPECT_EQ(6u, FilesDone);
}

// Every invalid field of a DOS time or date is clamped; a day the month does not have becomes
// the last day it has.
TEST_F(EntryExtraction, ClampsDosTimes) {
    EXPECT_EQ(0, Extract("dates.exe"));
    EXPECT_EQ(DosStamp(2010, 5, 6, 23, 59, 58), DosStampOf(Out("late.txt")));
    EXPECT_EQ(DosStamp(2010, 12, 1, 12, 0, 0), DosStampOf(Out("month13.txt")));
    EXPECT_EQ(DosStamp(2010, 1, 5, 12, 0, 0), DosStampOf(Out("month0.txt")));
    EXPECT_EQ(DosStamp(2001, 2, 28, 12, 0, 0), DosStampOf(Out("feb30.txt")));
    EXPECT_EQ(DosStamp(2004, 2, 29, 12, 0, 0), DosStampOf(Out("feb30leap.txt")));
    EXPECT_EQ(DosStamp(2004, 4, 30, 12, 0, 0), DosStampOf(Out("apr31.txt")));
}

TEST_F(EntryExtraction, UnsupportedMethodLeavesNoFile) {
    EXPECT_EQ(2, Extract("bzip2.zip", {ErrorBox("Unsupported compression method")}));
    EXPECT_FALSE(FileExists(Out("packed.txt")));
    EXPECT_EQ("", ListFolder(destination_));
}

TEST_F(EntryExtraction, BadCrcIsReportedAndTheFileStays) {
    // d3c42131 is the CRC of one.txt; the local header was given 12345678.
    EXPECT_EQ(2, Extract("bad_crc.zip", {ErrorBox("ZIP damaged: file " + Out("one.txt") +
                                                  ": Bad CRC d3c42131 (should be 12345678).  Possible cause: file transfer error.")}));
    EXPECT_EQ(5000u, ReadFileBytes(Out("one.txt")).size());
    EXPECT_EQ(kStamp, DosStampOf(Out("one.txt")));
    EXPECT_EQ(1u, FilesDone);
}

// A deflated entry whose data ends before its stream does: the decoder stops at the end of the
// input and the CRC comparison reports the damage; the incomplete file is removed.
TEST_F(EntryExtraction, TruncatedDeflateStreamStopsAndIsReported) {
    EXPECT_EQ(2, Extract("short_deflate.zip", {{"ZIP damaged: file " + Out("one.txt") + ": Bad CRC ", IDOK, true}}));
    EXPECT_FALSE(FileExists(Out("one.txt")));
    EXPECT_EQ("", ListFolder(destination_));
}

// make_fixtures.py's text(n, seed): the content of the fixtures' text entries.
std::string FixtureText(size_t n, int seed) {
    std::string out;
    for (int i = seed; out.size() < n; i++)
        out += "line " + std::to_string(i) + " of the fixture, value " + std::to_string(i * 7919 % 10007) + "\n";
    return out.substr(0, n);
}

// A local header that declares less than its entry's data yields is believed only that far: the
// entry stops as damaged (message 39) before a byte beyond the declared size reaches the disk,
// and its file is removed, like that of any entry that fails. The sound entry before it is
// whole. The stored case is one byte over, in the entry's last partial block.
TEST_F(EntryExtraction, OutputBeyondTheDeclaredSizeIsDamage) {
    for (const char* archive : {"lying_deflated.zip", "lying_stored.zip"}) {
        SCOPED_TRACE(archive);
        RemoveFolderTree(destination_);
        EXPECT_EQ(2, Extract(archive, {ErrorBox(kDamaged)}));
        EXPECT_EQ(FixtureText(700, 0), ReadFileBytes(Out("good.txt")));
        EXPECT_FALSE(FileExists(Out("lying.txt")));
        EXPECT_EQ("good.txt", ListFolder(destination_));
        EXPECT_EQ(1u, FilesDone);
    }
}

// An entry cut by a read error (cut_stored.zip: 7000 of its 10000 bytes, three full blocks
// written) leaves nothing under its name.
TEST_F(EntryExtraction, ReadErrorInsideAnEntryLeavesNoFile) {
    OpenArchiveFile(FixturePath("cut_stored.zip"));   // SelfPath names the file in the message
    EXPECT_EQ(2, Extract("cut_stored.zip", {ErrorBox(ReadErrorText(2))}));
    EXPECT_FALSE(FileExists(Out("stored.txt")));
    EXPECT_EQ("", ListFolder(destination_));
    EXPECT_EQ(0u, FilesDone);
}

TEST_F(EntryExtraction, DriveThatDoesNotExistIsMessage45) {
    ASSERT_TRUE(OpenArchiveFile(FixturePath("one.exe")));
    PrepareRun("Q:\\out", false, "");
    EXPECT_EQ(2, RunWithBoxes({ErrorBox("Drive Q is not a valid drive, unzip operation cancelled.")}));
}

// A file stands where a folder of the path must be created.
TEST_F(EntryExtraction, FolderThatCannotBeCreatedIsMessage32) {
    ASSERT_TRUE(CreateDirectoryA(destination_.c_str(), nullptr));
    WriteFileBytes(Out("nested"), "a file, not a folder");
    EXPECT_EQ(2, Extract("basic.exe", {ErrorBox("Could not create \"" + Out("nested\\a") +
                                                "\" - unzip operation cancelled.")}));
    EXPECT_TRUE(FileExists(Out("docs/readme.txt")));   // written before
    EXPECT_FALSE(FileExists(Out("stored.bin")));        // after the failure
}

// A folder stands where the file must be created.
TEST_F(EntryExtraction, FileThatCannotBeCreatedIsMessage28) {
    ASSERT_TRUE(CreateDirectoryA(destination_.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(Out("one.txt").c_str(), nullptr));
    EXPECT_EQ(2, Extract("one.exe", {ErrorBox("Can't create output file: " + Out("one.txt"))}, "", true));
    EXPECT_EQ(0u, FilesDone);
}

class Overwrite : public ExtractionTest {
protected:
    void SetUp() override {
        ExtractionTest::SetUp();
        ASSERT_EQ(0, Extract("two.exe"));
        WriteFileBytes(Out("first.txt"), "old first");
        WriteFileBytes(Out("second.txt"), "old second");
    }
    winetest::ExpectedBox Question(const char* name, int button) {
        return {"File " + Out(name) + " already exists.  Overwrite file?", button};
    }
};

TEST_F(Overwrite, NoKeepsTheFileAndYesReplacesIt) {
    EXPECT_EQ(0, Extract("two.exe", {Question("first.txt", IDNO), Question("second.txt", IDYES)}));
    EXPECT_EQ("old first", ReadFileBytes(Out("first.txt")));
    EXPECT_EQ(900u, ReadFileBytes(Out("second.txt")).size());
    EXPECT_EQ(1u, FilesDone);
    ASSERT_EQ(2u, seen_.size());
    EXPECT_EQ("none", seen_[0].icon);
    EXPECT_EQ(3u, seen_[0].buttons.size());
}

TEST_F(Overwrite, CancelEndsTheRunWithResult1) {
    EXPECT_EQ(1, Extract("two.exe", {Question("first.txt", IDCANCEL)}));
    EXPECT_EQ("old first", ReadFileBytes(Out("first.txt")));
    EXPECT_EQ("old second", ReadFileBytes(Out("second.txt")));
}

TEST_F(Overwrite, WithoutPromptReplacesWithoutAQuestion) {
    EXPECT_EQ(0, Extract("two.exe", {}, "", true));
    EXPECT_EQ(700u, ReadFileBytes(Out("first.txt")).size());
    EXPECT_EQ(900u, ReadFileBytes(Out("second.txt")).size());
    EXPECT_EQ(kStamp, DosStampOf(Out("second.txt")));
    EXPECT_EQ("first.txt second.txt", ListFolder(destination_)) << "no temporary file stays";
}

}  // namespace
