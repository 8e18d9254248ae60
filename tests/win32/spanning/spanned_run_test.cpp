// Extraction runs over sets spread over several disks, in-process, with drive A: as the disk
// drive: each test fills folders with the disks of a set made by make_sets.py (mksfx's own sets
// and sets cut where a test wants a disk to end), puts disk 1 into A:, and calls RunExtraction
// as the main dialog does for a self-extractor at A:\setup.EXE, while a DiskSwapper answers the
// disk requests by swapping disks and pressing buttons as a person would.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_input.h"
#include "archive/record_walker.h"
#include "disk_swapper.h"
#include "tests/win32/archive/extraction_session.h"
#include "mount_drive.h"
#include "scratch_disks.h"
#include "base/own_header.h"
#include "base/shared_state.h"
#include "tests/win32/harness/stub_setup.h"
#include "tree_compare.h"

namespace {

const char kTitle[] = "Brovik Self-Extractor";

std::string InsertDiskText(int disk) {
    return "Please insert disk " + std::to_string(disk) + " in drive A:.";
}
std::string BadLabelText(int disk) {
    return "The disk in the drive appears to be\nmissing or has an incorrect label.\nInsert disk number " +
           std::to_string(disk) + ".";
}
std::string ReadErrorText(const std::string& selfPath, int code) {
    return "Error reading " + selfPath + ".  Possible cause: bad disk or file transfer error. <" +
           std::to_string(code) + ">";
}
const char kHeaderCorrupt[] =
    "Brovik Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error";

// The folder make_sets.py wrote (SPANNING_FIXTURES, a Unix path), as a Windows path.
std::string FixturesFolder() {
    const char* unixPath = getenv("SPANNING_FIXTURES");
    return unixPath ? WindowsPathOf(unixPath) : std::string();
}

int CountDisks(const std::string& setFolder) {
    int n = 0;
    while (GetFileAttributesA((setFolder + "\\disk" + std::to_string(n + 1)).c_str()) != INVALID_FILE_ATTRIBUTES) n++;
    return n;
}

class SpannedRun : public testing::Test {
protected:
    void SetUp() override {
        winetest::PrepareStartupState();
        WaitCursor = LoadCursorA(nullptr, IDC_WAIT);
        ArrowCursor = LoadCursorA(nullptr, IDC_ARROW);
        fixtures_ = FixturesFolder();
        ASSERT_FALSE(fixtures_.empty()) << "SPANNING_FIXTURES names no folder";
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : name)
            if (c == '/') c = '_';
        scratch_ = MakeScratchFolder(name);
        destination_ = scratch_ + "\\out";
    }

    void TearDown() override {
        if (ArchiveFile != 0) _lclose(ArchiveFile);
        ArchiveFile = 0;
    }

    // Copies the disks of set `name` below the test's folder, each with its volume label as
    // .windows-label, and takes the set's header values as the stub's own, as a self-extractor
    // at selfPath started from disk 1 would have them.
    void UseSet(const std::string& name, const std::string& selfPath = "A:\\setup.EXE") {
        std::string set = fixtures_ + "\\sets\\" + name;
        int count = CountDisks(set);
        ASSERT_GE(count, 2) << set;
        disks_.assign(1, "");
        for (int n = 1; n <= count; n++) {
            std::string from = set + "\\disk" + std::to_string(n);
            std::string to = scratch_ + "\\" + name + "-disk" + std::to_string(n);
            CreateDirectoryA(to.c_str(), nullptr);
            CopyFiles(from, to);
            WriteVolumeLabel(to, ReadWholeFile(from + "\\label"));
            disks_.push_back(to);
        }
        std::string first = ReadWholeFile(set + "\\disk1\\setup.EXE");
        size_t at = first.find(std::string(SFX_MAGIC_BYTES, SFX_MAGIC_SIZE));
        ASSERT_NE(at, std::string::npos) << "no header record in disk 1's setup.EXE";
        SfxHeaderRecord record;
        memcpy(&record, first.data() + at, sizeof record);
        ASSERT_TRUE(record.flags & SFX_SPANNED);
        SfxHeader.archiveOffset = record.archiveOffset;
        SfxHeader.totalUncompressed = record.totalUncompressed;
        SfxHeader.flags = record.flags;
        SpannedSet = true;
        SpanFilesAreExe = (record.flags & SFX_SPAN_EXE) != 0;
        lstrcpynA(SelfPath, selfPath.c_str(), sizeof SelfPath);
    }

    int Disks() const { return (int)disks_.size() - 1; }

    // Unix folder of disk n of the set in use.
    std::string Disk(int n) const { return UnixPathOf(disks_.at(n)); }

    // A further disk: the files of disk n under another volume label ("" for none).
    std::string Relabelled(int n, const std::string& label) {
        std::string to = disks_.at(n) + "-relabelled" + std::to_string(++relabelled_);
        CreateDirectoryA(to.c_str(), nullptr);
        CopyFiles(disks_.at(n), to);
        WriteVolumeLabel(to, label);
        return UnixPathOf(to);
    }

    // The usual answers: each disk from `from` to the last, inserted when asked for.
    std::vector<DiskStep> InsertEachDisk(int from = 2) const {
        std::vector<DiskStep> steps;
        for (int n = from; n <= Disks(); n++) steps.push_back({InsertDiskText(n), Disk(n), IDOK});
        return steps;
    }

    // One run as the main dialog starts it, with `firstDisk` in the drive and the boxes answered
    // by script; every scripted box must appear and no other. Returns the run's result.
    int Run(std::vector<DiskStep> script, int firstDisk = 1, const std::string& password = "",
            bool overwriteWithoutPrompt = true) {
        EXPECT_TRUE(MountRemovableDrive('a', Disk(firstDisk).c_str()));
        PrepareRun(destination_, overwriteWithoutPrompt, password);

        DiskSwapper swapper(std::move(script));
        int result = RunExtraction();
        EXPECT_EQ("", swapper.Finish());
        return result;
    }

    std::string Reference(const std::string& name) const { return fixtures_ + "\\reference\\" + name; }

    std::string fixtures_, scratch_, destination_;
    std::vector<std::string> disks_;   // Windows folders of the disks, from index 1
    int relabelled_ = 0;
};

// ---- Whole sets: every disk asked for once, in order, and the tree equal to unzip's ----

struct WholeSet {
    const char* set;
    const char* reference;
    const char* password;
};

class WholeSetRun : public SpannedRun, public testing::WithParamInterface<WholeSet> {};

// exe, zip: mksfx's sets with .EXE and .ZIP disks. cuts-exe, cuts-zip: disks that end inside a
// deflated block, exactly at a stored entry's second block (no byte left), just before a
// signature, between a signature and its local header, and exactly at an entry's data.
// zip-secret, cut-crypt-data: encrypted entries, one cut inside its encrypted data.
TEST_P(WholeSetRun, ExtractsLikeUnzip) {
    const WholeSet& p = GetParam();
    UseSet(p.set);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(RUN_COMPLETE, Run(InsertEachDisk(), 1, p.password));
    EXPECT_EQ(Disks(), CurrentDisk);
    EXPECT_EQ("", TreeDifferences(Reference(p.reference), destination_));
}

INSTANTIATE_TEST_SUITE_P(Sets, WholeSetRun,
                         testing::Values(WholeSet{"exe", "plain", ""}, WholeSet{"zip", "plain", ""},
                                         WholeSet{"cuts-exe", "plain", ""}, WholeSet{"cuts-zip", "plain", ""},
                                         WholeSet{"zip-secret", "secret", "secret"},
                                         WholeSet{"cut-crypt-data", "secret", "secret"}),
                         [](const testing::TestParamInfo<WholeSet>& info) {
                             std::string name = info.param.set;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// ---- The disk dialogue ----

// Disk 3 instead of disk 2: the request comes again and OK reads the label again.
TEST_F(SpannedRun, WrongDiskIsAskedForAgain) {
    UseSet("zip");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(RUN_COMPLETE, Run({{InsertDiskText(2), Disk(3), IDOK},
                                 {InsertDiskText(2), Disk(2), IDOK},
                                 {InsertDiskText(3), Disk(3), IDOK}}));
    EXPECT_EQ("", TreeDifferences(Reference("plain"), destination_));
}

// Every run starts from disk 1 again: with the last disk still in the drive the run asks for
// disk 1 first, and a second run asks for it once more.
TEST_F(SpannedRun, EachRunStartsFromDiskOne) {
    UseSet("exe");
    ASSERT_FALSE(HasFatalFailure());
    std::vector<DiskStep> script = {{InsertDiskText(1), Disk(1), IDOK}};
    for (DiskStep& step : InsertEachDisk()) script.push_back(step);
    EXPECT_EQ(RUN_COMPLETE, Run(script, Disks()));
    EXPECT_EQ(RUN_COMPLETE, Run(script, Disks()));
    EXPECT_EQ("", TreeDifferences(Reference("plain"), destination_));
}

// Labels that are not of a set bring message 4; Retry reads the label again (still wrong: the
// message again), and after the label is put right the run goes on.
TEST_F(SpannedRun, BadLabelRetryAfterFixingIt) {
    UseSet("zip");
    ASSERT_FALSE(HasFatalFailure());
    std::string unlabelled = Relabelled(2, "");
    std::vector<DiskStep> script = {
        {InsertDiskText(2), Relabelled(2, "BACKUP 002"), IDOK},
        {BadLabelText(2), "", IDRETRY},                                  // still BACKUP 002
        {BadLabelText(2), unlabelled, IDRETRY},                          // no label at all
        {BadLabelText(2), Disk(2), IDRETRY},                             // PKBACK# 002
        {InsertDiskText(3), Disk(3), IDOK},
    };
    EXPECT_EQ(RUN_COMPLETE, Run(script));
    EXPECT_EQ("", TreeDifferences(Reference("plain"), destination_));
}

// Ignore takes the disk in the drive as the wanted one, whatever its label says. With such a
// disk still in the drive, the request for the next disk is message 4 at once.
TEST_F(SpannedRun, IgnoreTakesTheDiskAsTheWantedOne) {
    UseSet("exe");
    ASSERT_FALSE(HasFatalFailure());
    std::vector<DiskStep> script = {
        {InsertDiskText(2), Relabelled(2, "pkback# 002"), IDOK},
        {BadLabelText(2), "", IDIGNORE},
        {BadLabelText(3), Relabelled(3, "PKBACK#3"), IDRETRY},
        {BadLabelText(3), "", IDIGNORE},
    };
    EXPECT_EQ(RUN_COMPLETE, Run(script));
    EXPECT_EQ(3, CurrentDisk);
    EXPECT_EQ("", TreeDifferences(Reference("plain"), destination_));
}

// Abort at the bad-label question and Cancel at the disk request stop the run (RUN_STOPPED) with no further box;
// what was extracted before stays, the entry cut by the missing disk leaves nothing.
TEST_F(SpannedRun, AbortAtBadLabelEndsTheRun) {
    UseSet("cuts-zip");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(RUN_STOPPED, Run({{InsertDiskText(2), Relabelled(2, "BACKUP 002"), IDOK}, {BadLabelText(2), "", IDABORT}}));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((destination_ + "\\big.txt").c_str()))
        << "the entry cut by the end of disk 1 was begun and is removed";
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((destination_ + "\\random.bin").c_str()));
}

// No to the overwrite question for big.txt, whose data runs from disk 1 onto disk 2: the skip
// crosses the disk end as reading does (disk 2 is asked for), and every later entry is found.
TEST_F(SpannedRun, SkippedEntryCrossingADiskEndLosesNothingAfterIt) {
    UseSet("cuts-zip");
    ASSERT_FALSE(HasFatalFailure());
    CreateDirectoryA(destination_.c_str(), nullptr);
    WriteFileBytes(destination_ + "\\big.txt", "kept");
    std::vector<DiskStep> script = {{"File " + destination_ + "\\big.txt already exists.  Overwrite file?", "", IDNO}};
    for (const DiskStep& step : InsertEachDisk()) script.push_back(step);
    EXPECT_EQ(RUN_COMPLETE, Run(script, 1, "", false));
    EXPECT_EQ(Disks(), CurrentDisk);
    EXPECT_EQ("kept", ReadFileBytes(destination_ + "\\big.txt"));
    for (const char* name : {"random.bin", "sub\\small.txt", "sub\\empty.txt", "tail.txt", "last.bin"}) {
        EXPECT_EQ(ReadFileBytes(Reference("plain") + "\\" + name), ReadFileBytes(destination_ + "\\" + name)) << name;
    }
}

TEST_F(SpannedRun, CancelAtDiskRequestEndsTheRun) {
    UseSet("zip");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(RUN_STOPPED, Run({{InsertDiskText(2), Disk(2), IDOK}, {InsertDiskText(3), "", IDCANCEL}}));
    EXPECT_EQ(2, CurrentDisk);
    // Cancel before any disk: at the start of the run, with disk 2 in the drive.
    EXPECT_EQ(RUN_STOPPED, Run({{InsertDiskText(1), "", IDCANCEL}}, 2));
}

// A disk with the right label but without the set's file: the header-corrupt error.
TEST_F(SpannedRun, DiskWithoutTheFileIsHeaderCorrupt) {
    UseSet("zip");
    ASSERT_FALSE(HasFatalFailure());
    std::string empty = MakeScratchFolder("empty-disk");
    WriteVolumeLabel(empty, "PKBACK# 002");
    EXPECT_EQ(RUN_FAILED, Run({{InsertDiskText(2), UnixPathOf(empty), IDOK}, {kHeaderCorrupt, "", IDOK}}));
}

// An encryption header cut by the end of a disk is a read error (14), with no disk change; the
// message names the self-extractor, not the disk's file.
TEST_F(SpannedRun, EncryptionHeaderCutByDiskEndIsReadError14) {
    UseSet("cut-crypt-header");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(RUN_FAILED, Run({{ReadErrorText("A:\\setup.EXE", 14), "", IDOK}}, 1, "secret"));
    EXPECT_EQ(1, CurrentDisk);
}

// The disk's file name comes from SelfPath: a name without an extension gets one appended, and
// a '.' in a folder name is not taken for the extension.
TEST_F(SpannedRun, SelfPathWithoutExtension) {
    UseSet("zip", "A:\\setup");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(RUN_COMPLETE, Run(InsertEachDisk()));
    EXPECT_EQ("", TreeDifferences(Reference("plain"), destination_));

    RemoveTree(destination_);
    UseSet("zip", "A:\\v1.2\\setup");
    for (int n = 1; n <= Disks(); n++) {
        std::string folder = disks_[n] + "\\v1.2";
        CreateDirectoryA(folder.c_str(), nullptr);
        CopyFiles(disks_[n], folder);
        DeleteFileA((disks_[n] + "\\setup.ZIP").c_str());
    }
    EXPECT_EQ(RUN_COMPLETE, Run(InsertEachDisk()));
    EXPECT_EQ("", TreeDifferences(Reference("plain"), destination_));
}

}  // namespace
