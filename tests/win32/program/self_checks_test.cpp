// The self-checks on synthetic stub files: which bytes the CRC covers, where the header record
// may lie, the configuration block and its malformed forms, the end record and the entry point.
// Every refusal must show its box and deliver code 2 to the recovery point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_input.h"
#include "scratch_file.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "program/self_checks.h"
#include "base/own_header.h"
#include "base/shared_state.h"
#include "tests/win32/harness/box_answerer.h"
#include "tests/win32/harness/recovery_call.h"
#include "tests/win32/harness/stub_setup.h"

using winetest::BoxAnswerer;
using winetest::CallWithRecoveryPoint;

namespace {

// BoxAnswerer compares the whole text, so this must match CheckArchiveEnd's damaged-archive box
// character for character, including the spaces.
const char Damaged[] =
    "Zip file is damaged, truncated, or has been changed since it was created.   "
    "If you downloaded this file, try downloading again.";
// 0x400 bytes exceeds the FAKE_HEADER_AT + 60 = 0x23C that MakeStubFile needs, and this is also
// the offset at which the configuration block starts.
const uint32_t StubLength = 0x400;
// 0x208, the four bytes right after the 8-byte magic; ReferenceCrc counts them as zero whenever
// they lie inside the range.
const uint32_t CrcField = FAKE_HEADER_AT + 8;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Five strings, each with its NUL.
Bytes ConfigBlock(const std::vector<std::string>& strings) {
    // The count of strings is not enforced here, so tests can pass five, six or seven strings, or
    // drop the last NUL afterwards.
    Bytes block;
    for (const std::string& s : strings) {
        block.insert(block.end(), s.begin(), s.end());
        block.push_back(0);
    }
    return block;
}

// An archive tail whose end record signature lies at EndRecordAt bytes into it.
const uint32_t EndRecordAt = 40;
// 64 bytes of 0x11 with the end record signature at byte 40, so with an empty configuration block
// the signature sits at file offset StubLength + 40 = 0x428.
Bytes ArchiveTail() {
    Bytes tail(64, 0x11);
    tail[EndRecordAt] = 'P';
    tail[EndRecordAt + 1] = 'K';
    tail[EndRecordAt + 2] = 5;
    tail[EndRecordAt + 3] = 6;
    return tail;
}

class SelfCheckTest : public testing::Test {
protected:
    // Resets every global the checks read or fill, so flags, offsets, strings or an open file from
    // an earlier test cannot change the outcome; StartupMessage is released with LocalFree before
    // it is cleared.
    void SetUp() override {
        winetest::PrepareStartupState();
        SfxHeader.flags = 0;
        SfxHeader.archiveOffset = 0;
        SfxHeader.configOffset = 0;
        SfxHeader.endRecordOffset = 0;
        SfxHeader.entryPoint = 0;
        SpannedSet = false;
        if (StartupMessage) LocalFree(StartupMessage);
        StartupMessage = nullptr;
        DestinationFolder[0] = Caption[0] = InfoText[0] = 0;
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterised test names such as "CoversStubAndConfigOnly/case3" contain a slash, which
        // cannot appear in a file name, so it becomes an underscore.
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = ScratchPath(name);
    }
    // Closing the handle before DeleteFileA lets the delete succeed, so each test leaves no
    // scratch file behind.
    void TearDown() override {
        if (ArchiveFile) _lclose(ArchiveFile);
        ArchiveFile = 0;
        DeleteFileA(path_.c_str());
    }
    // Writes data as the own file and opens it.
    void Use(const Bytes& data) {
        WriteScratchFile(path_, data);
        UseAsOwnFile(path_);
    }
    // Runs check; expects the header-corrupt box and code 2 when corrupt, else no box and 0.
    template <typename F>
    void ExpectCorrupt(bool corrupt, F check, const std::string& what = "") {
        // Without corruption the expected list is empty, so any box fails the test; title and icon
        // are checked only when a box was actually seen, to avoid indexing an empty list.
        BoxAnswerer boxes(corrupt ? std::vector<winetest::ExpectedBox>{{HeaderCorruptText, IDOK}}
                                  : std::vector<winetest::ExpectedBox>{});
        EXPECT_EQ(CallWithRecoveryPoint(check), corrupt ? 2 : 0) << what;
        EXPECT_EQ(boxes.Finish(), "") << what;
        if (corrupt && !boxes.Seen().empty()) {
            EXPECT_EQ(boxes.Seen()[0].title, AppTitle);
            EXPECT_EQ(boxes.Seen()[0].icon, "error");
        }
    }
    std::string path_;
};

// ---- VerifySelfCrc ----

struct CrcCase {
    const char* what;
    uint32_t flags;
    int flipAt;  // byte changed in the file after the CRC was taken; -1 none
    bool corrupt;
};

class VerifySelfCrcTest : public SelfCheckTest, public testing::WithParamInterface<CrcCase> {};

// The 20-byte block fills 0x400 to 0x413, so the archive starts at 0x414; passing ArchiveAt as the
// length leaves the archive outside the CRC.
const uint32_t ConfigAt = StubLength;
const uint32_t ArchiveAt = StubLength + 20;

TEST_P(VerifySelfCrcTest, CoversStubAndConfigOnly) {
    const CrcCase& c = GetParam();
    SfxHeader.flags = c.flags;
    Bytes data = MakeStubFile(StubLength, Bytes(20, 'c'), ArchiveTail());
    // Under SFX_CRC_FROM_SECTIONS the range starts at FAKE_SECTION_TABLE = 0x80 + 248 = 0x178,
    // which skips both the DOS and PE headers; otherwise it starts at byte 0.
    uint32_t start = (c.flags & SFX_CRC_FROM_SECTIONS) ? uint32_t{FAKE_SECTION_TABLE} : 0;
    uint32_t expected = ReferenceCrc(data, start, ArchiveAt, CrcField);
    // The byte is flipped after the CRC is taken, so the expected value describes the file as
    // built and the flip models a later change.
    if (c.flipAt >= 0) data[c.flipAt] ^= 0x01;
    Use(data);
    ExpectCorrupt(c.corrupt, [&] { VerifySelfCrc(ArchiveAt, expected); }, c.what);
}

// The cases include 0x209, inside the field that counts as zero, and the PE header byte 0xD8,
// which lies below 0x178, so neither changes the outcome.
INSTANTIATE_TEST_SUITE_P(
    Bytes, VerifySelfCrcTest,
    testing::Values(
        CrcCase{"unchanged file", 0, -1, false},
        CrcCase{"a byte of the stub", 0, 0x300, true},
        CrcCase{"a byte of the DOS header", 0, 2, true},
        CrcCase{"a byte of the configuration block", 0, static_cast<int>(ConfigAt + 5), true},
        CrcCase{"a byte of the archive", 0, static_cast<int>(ArchiveAt + 10), false},
        CrcCase{"the stubCrc field counts as zero", 0, static_cast<int>(CrcField + 1), false},
        CrcCase{"sections: unchanged", SFX_CRC_FROM_SECTIONS, -1, false},
        CrcCase{"sections: DOS header byte ignored", SFX_CRC_FROM_SECTIONS, 2, false},
        CrcCase{"sections: PE header byte ignored", SFX_CRC_FROM_SECTIONS, FAKE_PE_OFFSET + 88, false},
        CrcCase{"sections: section table byte counts", SFX_CRC_FROM_SECTIONS, FAKE_SECTION_TABLE, true},
        CrcCase{"sections: configuration byte counts", SFX_CRC_FROM_SECTIONS, static_cast<int>(ConfigAt + 19), true}),
    [](const testing::TestParamInfo<CrcCase>& info) { return "case" + std::to_string(info.index); });

// With length 0x208 the magic at 0x200 to 0x207 fits exactly and the CRC field begins at the
// range's end, so ReferenceCrc zeroes nothing.
TEST_F(SelfCheckTest, HeaderWhoseMagicEndsTheRangeIsFound) {
    // The stubCrc field then lies outside the range and nothing of it is zeroed.
    Bytes data = MakeStubFile(StubLength, {}, ArchiveTail());
    uint32_t length = FAKE_HEADER_AT + 8;
    uint32_t crc = ReferenceCrc(data, 0, length, CrcField);
    Use(data);
    ExpectCorrupt(false, [&] { VerifySelfCrc(length, crc); });
}

TEST_F(SelfCheckTest, RefusesRangesThatCannotHold) {
    Bytes data = MakeStubFile(StubLength, {}, ArchiveTail());
    Use(data);
    // At 0x207 the magic's last byte falls outside, so the range is refused even though the CRC
    // given matches its bytes.
    uint32_t cut = FAKE_HEADER_AT + 7;  // the magic reaches past the range
    uint32_t crcOfCut = ReferenceCrc(data, 0, cut, CrcField);
    ExpectCorrupt(true, [&] { VerifySelfCrc(cut, crcOfCut); }, "magic reaching past the range");
    ExpectCorrupt(true, [&] { VerifySelfCrc(0, 0); }, "length 0");
    uint32_t pastEnd = static_cast<uint32_t>(data.size()) + 1;
    ExpectCorrupt(true, [&] { VerifySelfCrc(pastEnd, 0x12345678); }, "longer than the file");

    SfxHeader.flags = SFX_CRC_FROM_SECTIONS;
    // 0x177 is one byte below the section table, so under the flag the range would end before it
    // starts.
    uint32_t short_ = FAKE_SECTION_TABLE - 1;  // starts beyond its own end
    ExpectCorrupt(true, [&] { VerifySelfCrc(short_, 0xFFFFFFFF); }, "section table beyond the range");
}

TEST_F(SelfCheckTest, RefusesAFileWithoutTheMagic) {
    Bytes data = MakeStubFile(StubLength, {}, ArchiveTail());
    uint32_t crc = ReferenceCrc(data, 0, StubLength, CrcField);
    // Byte 3 of the magic, which is \x01 in the built file, becomes 2, so no header record can be
    // found.
    data[FAKE_HEADER_AT + 3] = 2;
    Use(data);
    ExpectCorrupt(true, [&] { VerifySelfCrc(StubLength, crc); });
}

TEST_F(SelfCheckTest, RefusesAWildPeOffsetUnderSectionsFlag) {
    SfxHeader.flags = SFX_CRC_FROM_SECTIONS;
    Bytes data = MakeStubFile(StubLength, {}, ArchiveTail());
    // e_lfanew becomes 0xFFFFFFFF, far past the 0x400-byte stub, so the section start cannot be
    // located and the range is refused.
    for (int i = 0; i < 4; ++i) data[60 + i] = 0xFF;  // e_lfanew far outside
    Use(data);
    ExpectCorrupt(true, [&] { VerifySelfCrc(StubLength, 0); });
}

// ---- ReadSfxConfig ----

class ReadSfxConfigTest : public SelfCheckTest {
protected:
    // The own file with block as its configuration block.
    void UseConfig(const Bytes& block) {
        // The header offsets are set after Use, with the block at 0x400 and the archive right
        // after it; the block's size is the distance between the two offsets.
        Use(MakeStubFile(StubLength, block, ArchiveTail()));
        SfxHeader.configOffset = StubLength;
        SfxHeader.archiveOffset = StubLength + static_cast<uint32_t>(block.size());
    }
};

TEST_F(ReadSfxConfigTest, SplitsTheFiveStrings) {
    // SFX_CAPTION is set because, as the next test shows, Caption is filled only under that flag;
    // the second string is not checked here.
    SfxHeader.flags = SFX_CAPTION;
    UseConfig(ConfigBlock({"C:\\Dest", "a line", "Hello\nthere", "My Caption", "Some info"}));
    ExpectCorrupt(false, [] { ReadSfxConfig(); });
    EXPECT_STREQ(DestinationFolder, "C:\\Dest");
    ASSERT_NE(StartupMessage, nullptr);
    EXPECT_STREQ(StartupMessage, "Hello\nthere");
    EXPECT_STREQ(Caption, "My Caption");
    EXPECT_STREQ(InfoText, "Some info");
}

TEST_F(ReadSfxConfigTest, CaptionOnlyUnderItsFlagAndNoEmptyStartupMessage) {
    // An empty third string must leave StartupMessage null rather than pointing at an empty text.
    UseConfig(ConfigBlock({"", "", "", "Caption", "info"}));
    ExpectCorrupt(false, [] { ReadSfxConfig(); });
    EXPECT_STREQ(Caption, "");
    EXPECT_EQ(StartupMessage, nullptr);
    EXPECT_STREQ(InfoText, "info");
}

TEST_F(ReadSfxConfigTest, NoBlockReadsNothing) {
    // configOffset stays 0 from SetUp, and with that value nothing is read, so the preset folder
    // survives.
    Use(MakeStubFile(StubLength, {}, ArchiveTail()));
    CopyText(DestinationFolder, "kept", sizeof DestinationFolder);
    ExpectCorrupt(false, [] { ReadSfxConfig(); });
    EXPECT_STREQ(DestinationFolder, "kept");
}

TEST_F(ReadSfxConfigTest, AcceptsEveryStringAtItsLimitIn1256Bytes) {
    SfxHeader.flags = SFX_CAPTION;
    // 261 + 104 + 514 + 65 + 312 = 1256 bytes with the NULs.
    std::vector<std::string> strings = {std::string(260, 'f'), std::string(103, 'l'), std::string(513, 'm'),
                                        std::string(64, 'c'), std::string(311, 'i')};
    Bytes block = ConfigBlock(strings);
    // Guards the arithmetic: strings of 260, 103, 513, 64 and 311 characters plus five NULs make
    // 1256 bytes.
    ASSERT_EQ(block.size(), 1256u);
    UseConfig(block);
    ExpectCorrupt(false, [] { ReadSfxConfig(); });
    EXPECT_EQ(std::string(DestinationFolder), strings[0]);
    ASSERT_NE(StartupMessage, nullptr);
    EXPECT_EQ(std::string(StartupMessage), strings[2]);
    EXPECT_EQ(std::string(Caption), strings[3]);
    EXPECT_EQ(std::string(InfoText), strings[4]);
}

TEST_F(ReadSfxConfigTest, IgnoresBytesAfterTheFifthNul) {
    Bytes block = ConfigBlock({"D", "", "", "", "I"});
    Bytes tail = Text("trailing");
    block.insert(block.end(), tail.begin(), tail.end());
    UseConfig(block);
    // RunCommand is preset to "x" so the test can see ReadSfxConfig clear it when the trailing
    // bytes lack a NUL.
    RunCommand[0] = 'x';
    ExpectCorrupt(false, [] { ReadSfxConfig(); });
    EXPECT_STREQ(DestinationFolder, "D");
    EXPECT_STREQ(InfoText, "I");
    EXPECT_STREQ(RunCommand, "");  // unterminated: no command
}

// A sixth string is the run command (mksfx --run), also where it makes the block longer than
// the five strings' 1256 bytes (here: exactly 1256, then a command of 511); one longer than 511
// bytes is no command.
TEST_F(ReadSfxConfigTest, SixthStringIsTheRunCommand) {
    // 261 + 1 + 514 + 65 + 415 = 1256 bytes for the five strings; the command is 20 characters of
    // prefix plus 491, and with its NUL it adds 512.
    std::string message(513, 'm'), info(414, 'i'), command = "\"bin/set up.exe\" /S " + std::string(491, 'a');
    ASSERT_EQ(command.size(), 511u);
    Bytes block = ConfigBlock({std::string(260, 'f'), "", message, std::string(64, 'c'), info, command});
    ASSERT_EQ(block.size(), 1256u + 512u);
    UseConfig(block);
    ExpectCorrupt(false, [] { ReadSfxConfig(); });
    EXPECT_EQ(std::string(RunCommand), command);
    EXPECT_EQ(std::string(InfoText), info);
    // The file is closed here because Use rewrites the same path, and UseAsOwnFile closes the
    // earlier handle only after WriteScratchFile has already run.
    _lclose(ArchiveFile);
    ArchiveFile = 0;

    // A 512-character sixth string is dropped without a refusal: no box appears, and RunCommand
    // ends up empty.
    UseConfig(ConfigBlock({"D", "", "", "", "I", command + "a"}));
    ExpectCorrupt(false, [] { ReadSfxConfig(); });
    EXPECT_STREQ(RunCommand, "");
}

struct MalformedCase {
    const char* what;
    Bytes block;
};

class MalformedConfigTest : public ReadSfxConfigTest, public testing::WithParamInterface<MalformedCase> {};

// A refused block must leave every target as it was: the preset folder kept, StartupMessage null
// and InfoText empty.
TEST_P(MalformedConfigTest, IsRefusedAndChangesNothing) {
    SfxHeader.flags = SFX_CAPTION;
    UseConfig(GetParam().block);
    CopyText(DestinationFolder, "kept", sizeof DestinationFolder);
    ExpectCorrupt(true, [] { ReadSfxConfig(); }, GetParam().what);
    EXPECT_STREQ(DestinationFolder, "kept");
    EXPECT_EQ(StartupMessage, nullptr);
    EXPECT_STREQ(InfoText, "");
}

// The padding is 'p' with no NUL, so it extends the block without adding a string.
Bytes Padded(Bytes block, size_t size) {
    block.resize(size, 'p');
    return block;
}

Bytes WithoutLastNul(Bytes block) {
    block.pop_back();
    return block;
}

// The last case totals 2 + 514 + 1 + 512 + 512 + 251 = 1792 bytes, past the 1768 that five full
// strings plus a 511-character command allow.
INSTANTIATE_TEST_SUITE_P(
    Blocks, MalformedConfigTest,
    testing::Values(
        MalformedCase{"folder of 261 characters", ConfigBlock({std::string(261, 'f'), "", "", "", ""})},
        MalformedCase{"line of 104 characters", ConfigBlock({"", std::string(104, 'l'), "", "", ""})},
        MalformedCase{"message of 514 characters", ConfigBlock({"", "", std::string(514, 'm'), "", ""})},
        MalformedCase{"caption of 65 characters", ConfigBlock({"", "", "", std::string(65, 'c'), ""})},
        MalformedCase{"info of 512 characters", ConfigBlock({"", "", "", "", std::string(512, 'i')})},
        MalformedCase{"four NULs", WithoutLastNul(ConfigBlock({"a", "b", "c", "d", "e"}))},
        MalformedCase{"no NUL at all", Bytes(300, 'x')},
        MalformedCase{"1257 bytes", Padded(ConfigBlock({"a", "", "", "", ""}), 1257)},
        MalformedCase{"1257 bytes, the sixth string without its NUL", Padded(ConfigBlock({"a", "", "", "", "", std::string(512, 'r')}), 1257)},
        MalformedCase{"over 1768 bytes", ConfigBlock({"", "", std::string(513, 'm'), "", std::string(511, 'i'), std::string(511, 'r'),
                                                       std::string(250, 'x')})}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return "case" + std::to_string(info.index); });

// Three layouts, each refused: archive equal to config (size 0), archive one byte before the
// block, and a block 1 MiB out, beyond the file's end.
TEST_F(ReadSfxConfigTest, RefusesOffsetsThatDoNotFormABlock) {
    Use(MakeStubFile(StubLength, ConfigBlock({"", "", "", "", ""}), ArchiveTail()));
    SfxHeader.configOffset = StubLength;
    SfxHeader.archiveOffset = StubLength;
    ExpectCorrupt(true, [] { ReadSfxConfig(); }, "empty block");
    SfxHeader.archiveOffset = StubLength - 1;
    ExpectCorrupt(true, [] { ReadSfxConfig(); }, "archive before the block");
    SfxHeader.configOffset = 0x100000;
    SfxHeader.archiveOffset = 0x100005;
    ExpectCorrupt(true, [] { ReadSfxConfig(); }, "block beyond the end of the file");
}

// ---- CheckArchiveEnd, CheckEntryPoint, OpenArchive ----

TEST_F(SelfCheckTest, ArchiveEndMustHoldTheEndRecordSignature) {
    // The end record sits at StubLength + EndRecordAt = 0x428; the remaining cases test an offset
    // of 0, a spanned set, a wrong offset, one past the end, and one cut two bytes short.
    Bytes data = MakeStubFile(StubLength, {}, ArchiveTail());
    Use(data);
    struct {
        const char* what;
        uint32_t offset;
        bool spanned;
        bool damaged;
    } cases[] = {
        {"signature there", StubLength + EndRecordAt, false, false},
        {"not checked when 0", 0, false, false},
        {"not checked on a spanned set", StubLength + 1, true, false},
        {"other bytes", StubLength + EndRecordAt + 1, false, true},
        {"past the end of the file (truncated)", static_cast<uint32_t>(data.size()) + 100, false, true},
        {"signature cut by the end of the file", static_cast<uint32_t>(data.size()) - 2, false, true},
    };
    for (const auto& c : cases) {
        SfxHeader.endRecordOffset = c.offset;
        SpannedSet = c.spanned;
        BoxAnswerer boxes(c.damaged ? std::vector<winetest::ExpectedBox>{{Damaged, IDOK}}
                                    : std::vector<winetest::ExpectedBox>{});
        EXPECT_EQ(CallWithRecoveryPoint([] { CheckArchiveEnd(); }), c.damaged ? 2 : 0) << c.what;
        EXPECT_EQ(boxes.Finish(), "") << c.what;
        if (c.damaged && !boxes.Seen().empty()) {
            EXPECT_EQ(boxes.Seen()[0].icon, "error");
        }
    }
}

TEST_F(SelfCheckTest, EntryPointComparedWithTheFilesPeHeader) {
    Bytes data = MakeStubFile(StubLength, {}, ArchiveTail());
    Use(data);
    // CheckEntryPoint reports by its return value alone, and the empty list fails the test if any
    // box shows.
    BoxAnswerer boxes({});  // CheckEntryPoint never shows a box itself
    SfxHeader.entryPoint = FAKE_ENTRY_POINT;
    EXPECT_TRUE(CheckEntryPoint());
    SfxHeader.entryPoint = FAKE_ENTRY_POINT + 1;
    EXPECT_FALSE(CheckEntryPoint());

    SfxHeader.entryPoint = FAKE_ENTRY_POINT;
    // e_lfanew becomes 0xF0F0F0F0, past the end of the file; ArchiveFile stays open on the good
    // file, so a false here shows the check reading the file named by SelfPath.
    for (int i = 0; i < 4; ++i) data[60 + i] = 0xF0;  // PE header beyond the end of the file
    std::string other = path_ + ".wild";
    WriteScratchFile(other, data);
    CopyText(SelfPath, other.c_str(), sizeof SelfPath);
    EXPECT_FALSE(CheckEntryPoint());
    DeleteFileA(other.c_str());
    EXPECT_FALSE(CheckEntryPoint()) << "file missing";
    EXPECT_EQ(boxes.Finish(), "");
}

// An own file that cannot be opened is reported with the header-corrupt box and code 2, the same
// as a damaged header.
TEST_F(SelfCheckTest, OwnFileThatCannotBeOpenedIsHeaderCorrupt) {
    CopyText(SelfPath, (path_ + ".missing").c_str(), sizeof SelfPath);
    ExpectCorrupt(true, [] { OpenArchive(); });
}

}  // namespace
