// Entry names that could reach outside the destination folder or open a device are refused
// before anything is created; paths too long for Windows likewise. Also the progress percentage.
#include "extraction_test.h"

#include "archive/entry_extractor.h"
#include "archive/progress_percent.h"
#include "format/safe_name.h"
#include "format/sfx_header.h"

namespace {

struct NameCase {
    const char* name;
    bool safe;
};

const NameCase NameCases[] = {
    {"file.txt", true},
    {"a/b/c.txt", true},
    {"a\\b\\c.txt", true},
    {"/leading.txt", true},          // one leading separator is dropped
    {"\\leading.txt", true},
    {"folder/", true},
    {"/", true},                     // the destination folder itself
    {"a..b", true},
    {".hidden", true},
    {"x/..y/z", true},
    {"a//b.txt", true},              // an empty component adds nothing
    {"console.txt", true},
    {"com10", true},
    {"com0", true},
    {"lpt", true},
    {"nulx.txt", true},
    {"\xe4\xf6\xfc.txt", true},      // bytes above 0x7F are ordinary characters
    {"//x", false},
    {"\\\\server\\share\\x", false},
    {"/\\x", false},
    {"../x", false},
    {"..", false},
    {"a/../../x", false},
    {"a\\..\\x", false},
    {"a/.. /x", false},
    {"a/ ../x", false},
    {".../x", false},
    {"./x", false},
    {"a/./x", false},
    {"a/ /x", false},
    {"x/..", false},
    {"../", false},
    {"C:/x", false},
    {"C:x", false},
    {"x:", false},
    {"file.txt:stream", false},
    {"a\x01" "b", false},
    {"a\x1f" "b", false},
    {"a\tb", false},
    {"CON", false},
    {"con", false},
    {"sub/nul.txt", false},
    {"PRN.", false},
    {"aux.tar.gz", false},
    {"NUL ", false},
    {"com1", false},
    {"COM9.log", false},
    {"com1 .log", false},
    {"lpt5", false},
    {"LPT9.txt", false},
    {"conin$", false},
    {"CONOUT$.txt", false},
    {"a/CON/b.txt", false},
};

class SafeNames : public testing::TestWithParam<NameCase> {};

TEST_P(SafeNames, IsSafeEntryName) {
    EXPECT_EQ(GetParam().safe, IsSafeEntryName(GetParam().name)) << "\"" << GetParam().name << "\"";
}

INSTANTIATE_TEST_SUITE_P(Names, SafeNames, testing::ValuesIn(NameCases));

// Each archive holds one entry whose name must be refused: the run ends with code 2 and no
// folder or file exists anywhere afterwards, not even the destination folder.
struct UnsafeArchive {
    const char* fixture;
    const char* entry;
};

const UnsafeArchive UnsafeArchives[] = {
    {"unsafe_parent", "../escaped.txt"},
    {"unsafe_parent_mid", "a/../../escaped.txt"},
    {"unsafe_parent_folder", "../escaped/"},
    {"unsafe_backslash_parent", "a\\..\\..\\escaped.txt"},
    {"unsafe_dots_spaces", "a/.. /escaped.txt"},
    {"unsafe_three_dots", ".../escaped.txt"},
    {"unsafe_double_root", "//server/share/escaped.txt"},
    {"unsafe_root_backslash", "/\\escaped.txt"},
    {"unsafe_drive", "C:/escaped.txt"},
    {"unsafe_drive_relative", "C:escaped.txt"},
    {"unsafe_stream", "file.txt:stream"},
    {"unsafe_control", "bad\x01name.txt"},
    {"unsafe_device", "CON"},
    {"unsafe_device_ext", "sub/nul.txt"},
    {"unsafe_device_com", "com1 .log"},
    {"unsafe_device_conin", "conin$"},
};

class UnsafeEntries : public ExtractionTest, public testing::WithParamInterface<UnsafeArchive> {};

TEST_P(UnsafeEntries, AreRefusedBeforeAnythingIsCreated) {
    const UnsafeArchive& c = GetParam();
    std::string text = std::string("Unsafe file name ") + c.entry + " in Zip file - unzip operation cancelled.";
    EXPECT_EQ(2, Extract(std::string(c.fixture) + ".exe", {ErrorBox(text)}));
    EXPECT_EQ("", ListFolder(sandbox_));
    EXPECT_FALSE(FileExists("C:\\escaped.txt"));
    EXPECT_FALSE(FolderExists(JoinPath(sandbox_, "escaped")));
}

INSTANTIATE_TEST_SUITE_P(Archives, UnsafeEntries, testing::ValuesIn(UnsafeArchives),
                         [](const testing::TestParamInfo<UnsafeArchive>& info) { return std::string(info.param.fixture); });

TEST_F(ExtractionTest, OddButSafeNamesAreWrittenBelowTheDestination) {
    EXPECT_EQ(0, Extract("odd_but_safe.exe"));
    EXPECT_EQ(".hidden a..b.txt com10 console.txt double leading.txt lpt0.txt x", ListFolder(destination_));
    EXPECT_EQ("1", ReadFileBytes(Out("leading.txt")));
    EXPECT_EQ("7", ReadFileBytes(Out("x/..y/z.txt")));
    EXPECT_EQ("8", ReadFileBytes(Out("double/slash.txt")));
    EXPECT_EQ("dest", ListFolder(sandbox_));
}

// The joined path must fit Windows' MAX_PATH: 259 characters and the NUL. A name of 200
// characters below a destination of 58 gives 259 and is written; below one of 59 it is refused
// before anything is created. (A short root on C:, since the sandbox's own path is too long.)
TEST_F(ExtractionTest, OutputPathLongerThanWindowsTakesIsRefused) {
    const std::string name = std::string(196, 'p') + ".txt";
    const std::string root = "C:\\brovik-long-path";
    RemoveFolderTree(root);
    std::string fits = JoinPath(root, std::string(58 - root.size() - 1, 'f'));
    ASSERT_EQ(259u, fits.size() + 1 + name.size());
    ASSERT_TRUE(OpenArchiveFile(FixturePath("long_path.exe")));
    PrepareRun(fits, false, "");
    EXPECT_EQ(0, RunWithBoxes({}));
    EXPECT_EQ("long", ReadFileBytes(JoinPath(fits, name)));

    std::string tooLong = JoinPath(root, std::string(59 - root.size() - 1, 't'));
    ASSERT_TRUE(OpenArchiveFile(FixturePath("long_path.exe")));
    PrepareRun(tooLong, false, "");
    EXPECT_EQ(2, RunWithBoxes({ErrorBox("Path too long for " + name + " - unzip operation cancelled.")}));
    EXPECT_FALSE(FolderExists(tooLong));
    RemoveFolderTree(root);
}

// Long destination folders of up to 260 characters with names of up to 200: the joined path
// is refused, never written past a buffer (a 520-byte join into 264-byte name buffers).
TEST_F(ExtractionTest, LongestDestinationAndNameAreRefusedCleanly) {
    ASSERT_TRUE(OpenArchiveFile(FixturePath("name200.exe")));
    std::string destination = "C:\\" + std::string(257, 'z');
    PrepareRun(destination, false, "");
    EXPECT_EQ(2, RunWithBoxes({ErrorBox("Path too long for " + std::string(196, 'n') + ".txt - unzip operation cancelled.")}));
}

struct PercentCase {
    uint32_t done, total;
    uint16_t percent;
};

const PercentCase PercentCases[] = {
    {0, 0, 100},                       // nothing to unzip counts as complete
    {5, 0, 100},
    {0, 1000, 0},
    {65536, 1000000, 6},
    {999999, 1000000, 99},
    {1000000, 1000000, 100},
    {2000000, 1000000, 100},           // more than announced stays at 100
    {50000000, 100000000, 50},
    {99999999, 100000000, 99},
    {0xFFFFFFFE, 0xFFFFFFFF, 99},
    {0x80000000, 0xFFFFFFFF, 50},
    {0x028F5C29, 0xFFFFFFFF, 1},       // just above 1 % of the largest total
    {0x028F5C28, 0xFFFFFFFF, 0},       // just below it
    {42949673, 42949673, 100},
    {1, 3, 33},
    {2, 3, 66},
};

class Percentages : public testing::TestWithParam<PercentCase> {};

TEST_P(Percentages, ProgressPercent) {
    const PercentCase& c = GetParam();
    EXPECT_EQ(c.percent, ProgressPercent(c.done, c.total)) << c.done << " of " << c.total;
    if (c.total != 0 && c.done < c.total) {
        EXPECT_EQ(uint64_t(c.done) * 100 / c.total, ProgressPercent(c.done, c.total));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, Percentages, testing::ValuesIn(PercentCases));

// Against 64-bit arithmetic over a spread of totals and shares of them.
TEST(ProgressPercent, AgreesWithWideArithmetic) {
    uint32_t total = 1;
    for (int i = 0; i < 300; i++, total = total * 3 + 7) {
        for (uint32_t share : {0u, 1u, 7u, 50u, 99u, 100u}) {
            uint32_t done = uint32_t(uint64_t(total) * share / 100) + (share % 2);
            uint16_t expected = done >= total ? 100 : uint16_t(uint64_t(done) * 100 / total);
            ASSERT_EQ(expected, ProgressPercent(done, total)) << done << " of " << total;
        }
    }
}

}  // namespace
