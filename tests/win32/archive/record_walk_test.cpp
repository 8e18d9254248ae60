// The walk over the records: what ends a run with which message and result, read errors with
// their codes, and the records that are passed over.
#include "extraction_test.h"

#include "archive/record_walker.h"

#include "base/errors.h"
#include "base/recovery.h"
#include "base/own_header.h"
#include "tests/win32/harness/recovery_call.h"
#include "base/shared_state.h"

namespace {

using RecordWalk = ExtractionTest;

// Archives cut inside each kind of record (bare ZIP files: the building tool refuses them).
struct ReadErrorCase {
    const char* fixture;
    int code;
    const char* extractedBefore;   // a file written before the failing read, or ""
};

const ReadErrorCase ReadErrorCases[] = {
    {"cut_name.zip", 1, ""},
    {"cut_extra.zip", 1, ""},                // a Unicode Path field cut short: read with the name
    {"cut_data.zip", 2, ""},                 // the deflated entry's data runs out: no endless output
    {"cut_local_header.zip", 4, ""},
    {"cut_central.zip", 6, "one.txt"},
    {"cut_end_record.zip", 7, "one.txt"},
    {"cut_signature.zip", 9, "one.txt"},
    {"cut_encryption_header.zip", 14, ""},
};

class ReadErrors : public RecordWalk, public testing::WithParamInterface<ReadErrorCase> {};

TEST_P(ReadErrors, EndTheRunWithMessage36AndTheirCode) {
    const ReadErrorCase& c = GetParam();
    OpenArchiveFile(FixturePath(c.fixture));   // SelfPath names the file in the message
    EXPECT_EQ(2, Extract(c.fixture, {ErrorBox(ReadErrorText(c.code))}, "secret"));
    ASSERT_EQ(1u, seen_.size());
    EXPECT_EQ("error", seen_[0].icon);
    EXPECT_EQ("Brovik Self-Extractor", seen_[0].title);
    if (*c.extractedBefore) {
        EXPECT_EQ(5000u, ReadFileBytes(Out(c.extractedBefore)).size());
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, ReadErrors, testing::ValuesIn(ReadErrorCases),
                         [](const testing::TestParamInfo<ReadErrorCase>& info) {
                             std::string fixture = info.param.fixture;
                             return fixture.substr(0, fixture.find('.'));
                         });

// Records that end a single archive: the file listed was written before.
struct InvalidCase {
    const char* fixture;
    const char* text;
    std::string extractedBefore;
};

const char kIoError[] = "I/O error on file.  Possible cause: file transfer error.";
const char kDamaged[] =
    "Zip file is damaged, truncated, or has been changed since it was created.   If you downloaded this file, "
    "try downloading again.";
const char kNameTooLong[] =
    "Zip contains filenames longer than are allowed by\nWindows. Brovik Self-Extractor cannot process this\nZip file.";

const InvalidCase InvalidCases[] = {
    {"junk.zip", kInvalidHeader, "first.txt"},                 // two bytes between two entries
    {"descriptor_signature.zip", kInvalidHeader, ""},          // 50 4B 07 08 where a record starts
    {"name_empty.zip", kInvalidHeader, ""},                    // an entry without a name
    {"name201.zip", kNameTooLong, ""},
    {"central201.zip", kNameTooLong, std::string(196, 'n') + ".txt"},   // its local name has 200
    {"early_end.zip", kDamaged, "a.txt"},      // an end record counting 3 entries after the first
};

class InvalidRecords : public RecordWalk, public testing::WithParamInterface<InvalidCase> {};

TEST_P(InvalidRecords, EndTheRunWithTheirMessage) {
    const InvalidCase& c = GetParam();
    UseShortDestination("invalid");   // room for the name of 200 bytes
    EXPECT_EQ(2, Extract(c.fixture, {ErrorBox(c.text)}));
    if (!c.extractedBefore.empty()) {
        EXPECT_TRUE(FileExists(Out(c.extractedBefore))) << c.extractedBefore;
    } else {
        EXPECT_EQ("", ListFolder(destination_));
    }
}

INSTANTIATE_TEST_SUITE_P(Records, InvalidRecords, testing::ValuesIn(InvalidCases));

TEST_F(RecordWalk, NameOf200BytesIsAccepted) {
    UseShortDestination("name200");
    EXPECT_EQ(0, Extract("name200.exe"));
    EXPECT_EQ("x", ReadFileBytes(Out(std::string(196, 'n') + ".txt")));
}

TEST_F(RecordWalk, ArchiveWithOnlyTheEndRecordCompletesWithoutFiles) {
    EXPECT_EQ(0, Extract("only_end.exe"));
    EXPECT_FALSE(FolderExists(destination_));
    EXPECT_EQ(0u, FilesDone);
}

TEST_F(RecordWalk, OneDiskSpanningMarkerIsPassedOver) {
    EXPECT_EQ(0, Extract("span_marker.zip"));
    EXPECT_EQ(5000u, ReadFileBytes(Out("one.txt")).size());
}

// A folder entry claiming 0xFFFFFFFF bytes of data without a ZIP64 field to hold the size: that
// value is a ZIP64 mark, never a size, so the archive is damaged. The walk neither skips 4 GiB
// nor goes back into the entry's own header to find an entry there that is none.
TEST_F(RecordWalk, SizeOf4GiBWithoutZip64FieldIsDamage) {
    ASSERT_TRUE(OpenArchiveFile(FixturePath("skip_backwards.zip")));
    PrepareRun(destination_, false, "");
    EXPECT_EQ(2, RunWithBoxes({ErrorBox(kDamaged)}));
    EXPECT_FALSE(FileExists(Out("again.txt")));
}

// Archive starts of 2 GiB and more are unsigned positions: one past the end of the file is
// reached and finds nothing there (no signature); 0xFFFFFFFF, also the failure value of a seek,
// is refused. The run never starts where the file happens to stand.
TEST_F(RecordWalk, ArchiveStartsBeyond2GiBAreUnsigned) {
    const uint32_t starts[] = {0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    for (uint32_t start : starts) {
        ASSERT_TRUE(OpenArchiveFile(FixturePath("one.zip")));
        // The read error names the archive, so its text is made once the archive is open.
        std::string box = start == 0xFFFFFFFFu ? std::string(kIoError) : ReadErrorText(9);
        SfxHeader.archiveOffset = start;
        PrepareRun(destination_, false, "");
        EXPECT_EQ(2, RunWithBoxes({ErrorBox(box)})) << start;
        EXPECT_FALSE(FolderExists(destination_)) << start;
    }
}

// The run's recovery point is active only while it runs: afterwards the one that was active
// before it is again, and a fatal error after the run returns there, not into the ended run.
TEST_F(RecordWalk, RunRestoresTheOuterRecoveryPoint) {
    RecoveryPoint* outer = nullptr;
    RecoveryPoint* afterFailedRun = nullptr;
    RecoveryPoint* afterRun = nullptr;
    int code = winetest::CallWithRecoveryPoint([&] {
        outer = ActiveRecoveryPoint;
        EXPECT_EQ(2, Extract("junk.zip", {ErrorBox(kInvalidHeader)}));
        afterFailedRun = ActiveRecoveryPoint;
        EXPECT_EQ(0, Extract("two.exe", {}, "", true));
        afterRun = ActiveRecoveryPoint;
        winetest::BoxAnswerer boxes({ErrorBox("after the run")});
        FatalError("after the run");
    });
    EXPECT_EQ(2, code);
    EXPECT_NE(nullptr, outer);
    EXPECT_EQ(outer, afterFailedRun);
    EXPECT_EQ(outer, afterRun);
}

}  // namespace
