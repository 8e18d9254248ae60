// Entry names that could reach outside the destination folder or open a device are refused
// before anything is created; paths too long for Windows likewise. The rule itself (which names
// are safe) and the meter's percentage are table-tested natively in tests/native/logic; here runs
// their wiring into extraction (the meter's in tests/win32/ui/run_display_test.cpp).
#include "extraction_test.h"

#include "archive/entry_extractor.h"
#include "format/sfx_header.h"

namespace {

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

}  // namespace
