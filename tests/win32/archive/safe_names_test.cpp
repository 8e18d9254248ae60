// Entry names that could reach outside the destination folder or open a device, stored as bytes
// or as UTF-8, are refused before anything is created; paths too long for Windows likewise. The rule itself (which names
// are safe) and the meter's percentage are table-tested natively in tests/native/logic; here runs
// their wiring into extraction (the meter's in tests/win32/ui/run_display_test.cpp).
#include "extraction_test.h"

#include <cstdio>
#include <fstream>

#include "archive/entry_extractor.h"
#include "format/sfx_header.h"

namespace {

// Each archive holds one entry whose name must be refused: the run ends with code 2 after one box
// "Unsafe file name NAME in Zip file - ...", and no folder or file exists anywhere afterwards,
// not even the destination folder. One table for names stored as bytes (fixtures made by
// make_fixtures.py) and for the hostile UTF-8 names of tests/data/hostile_utf8_names.txt (one
// archive each), whose box shows what code page 1252 makes of them and is not compared.
struct UnsafeArchive {
    std::string fixture;
    std::string entry;  // as the box names it; "" for a UTF-8 name
    std::string what;
};
void PrintTo(const UnsafeArchive& c, std::ostream* os) { *os << c.fixture << " (" << c.what << ")"; }

std::vector<UnsafeArchive> UnsafeArchives() {
    std::vector<UnsafeArchive> archives = {
        {"unsafe_parent.exe", "../escaped.txt", "a parent component"},
        {"unsafe_parent_mid.exe", "a/../../escaped.txt", "a parent component further in"},
        {"unsafe_parent_folder.exe", "../escaped/", "a folder entry's parent component"},
        {"unsafe_backslash_parent.exe", "a\\..\\..\\escaped.txt", "parent components between backslashes"},
        {"unsafe_dots_spaces.exe", "a/.. /escaped.txt", "dots and a space"},
        {"unsafe_three_dots.exe", ".../escaped.txt", "three dots"},
        {"unsafe_double_root.exe", "//server/share/escaped.txt", "a network path"},
        {"unsafe_root_backslash.exe", "/\\escaped.txt", "a root and a backslash"},
        {"unsafe_drive.exe", "C:/escaped.txt", "a drive"},
        {"unsafe_drive_relative.exe", "C:escaped.txt", "a drive-relative path"},
        {"unsafe_stream.exe", "file.txt:stream", "a stream"},
        {"unsafe_control.exe", "bad\x01name.txt", "a control character"},
        {"unsafe_device.exe", "CON", "a device"},
        {"unsafe_device_ext.exe", "sub/nul.txt", "a device with an extension"},
        {"unsafe_device_com.exe", "com1 .log", "a device with a space"},
        {"unsafe_device_conin.exe", "conin$", "the console's input"},
    };
    std::string path = "Z:";
    for (char c : std::string(HOSTILE_NAMES_FILE)) path += c == '/' ? '\\' : c;
    std::ifstream file(path);
    char fixture[32];
    unsigned hostile = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] != '"') continue;
        snprintf(fixture, sizeof fixture, "hostile_%02u.zip", hostile++);
        archives.push_back({fixture, "", line.substr(line.find_first_not_of(' ', line.find('"', 1) + 1))});
    }
    return archives;
}

class UnsafeEntries : public ExtractionTest, public testing::WithParamInterface<UnsafeArchive> {};

TEST_P(UnsafeEntries, AreRefusedBeforeAnythingIsCreated) {
    const UnsafeArchive& c = GetParam();
    winetest::ExpectedBox box = c.entry.empty()
        ? winetest::ExpectedBox{" in Zip file - unzip operation cancelled.", IDOK, true}
        : ErrorBox("Unsafe file name " + c.entry + " in Zip file - unzip operation cancelled.");
    EXPECT_EQ(2, Extract(c.fixture, {box}));
    ASSERT_EQ(1u, seen_.size());
    EXPECT_EQ(0u, seen_[0].text.find("Unsafe file name ")) << seen_[0].text;
    EXPECT_EQ("", ListTreeUtf8(sandbox_));
    EXPECT_FALSE(FileExists("C:\\escaped.txt"));
}

INSTANTIATE_TEST_SUITE_P(Archives, UnsafeEntries, testing::ValuesIn(UnsafeArchives()),
                         [](const testing::TestParamInfo<UnsafeArchive>& info) {
                             return info.param.fixture.substr(0, info.param.fixture.find('.'));
                         });

TEST(UnsafeEntryTable, HoldsTheHostileUtf8Names) { EXPECT_GT(UnsafeArchives().size(), 16u); }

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
