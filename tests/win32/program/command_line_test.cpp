// The command tail: the first switch with its AUTO/NOAUTO word and folder, and "-info".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bytes.h"
#include "program/command_line.h"
#include "base/shared_state.h"
#include "tests/win32/harness/stub_setup.h"

namespace {

struct TailCase {
    const char* what;
    const char* tail;
    bool autoBefore;
    bool autoAfter;
    std::string folderAfter;  // DestinationFolder starts as "C:\\Config"
};

const std::string Kept = "C:\\Config";

class ParseCommandLineTest : public testing::TestWithParam<TailCase> {};

TEST_P(ParseCommandLineTest, SetsAutoModeAndFolder) {
    winetest::PrepareStartupState();
    const TailCase& c = GetParam();
    AutoMode = c.autoBefore;
    CopyText(DestinationFolder, Kept.c_str(), sizeof DestinationFolder);
    std::vector<char> tail(c.tail, c.tail + std::char_traits<char>::length(c.tail) + 1);
    ParseCommandLine(tail.data());
    EXPECT_EQ(AutoMode, c.autoAfter);
    EXPECT_EQ(std::string(DestinationFolder), c.folderAfter);
}

const std::string Long300(300, 'x');
const std::string LongTail = " -auto " + Long300;

INSTANTIATE_TEST_SUITE_P(
    Tails, ParseCommandLineTest,
    testing::Values(
        TailCase{"dash, lower case, after a quoted name", " -auto", false, true, Kept},
        TailCase{"slash, upper case", " /AUTO", false, true, Kept},
        TailCase{"mixed case", " -Auto", false, true, Kept},
        TailCase{"after an unquoted name (no leading space)", "-auto", false, true, Kept},
        TailCase{"trailing spaces keep the configured folder", " -auto    ", false, true, Kept},
        TailCase{"quoted folder", " -auto \"C:\\My Files\" -x", false, true, "C:\\My Files"},
        TailCase{"quoted folder without closing quote", " -auto \"C:\\open end", false, true, "C:\\open end"},
        TailCase{"unquoted folder takes the whole rest", " -auto C:\\My Files -x", false, true, "C:\\My Files -x"},
        TailCase{"several spaces before the folder", " /auto   D:\\out", false, true, "D:\\out"},
        TailCase{"folder right after the word is folded with it", " -autoc:\\dir", false, true, "C\x1a\\DIR"},
        TailCase{"longer word still starts with AUTO", " -autox", false, true, "X"},
        TailCase{"noauto clears", " -noauto", true, false, Kept},
        TailCase{"NOAUTO with a folder leaves the folder", " /NOAUTO D:\\x", true, false, Kept},
        TailCase{"only the first switch counts", " -x -auto", false, false, Kept},
        TailCase{"too short", " -au", false, false, Kept},
        TailCase{"too short, at the end", " /aut", true, true, Kept},
        TailCase{"other word", " -info", false, false, Kept},
        TailCase{"no switch", " C:\\folder", true, true, Kept},
        TailCase{"empty tail", "", false, false, Kept},
        TailCase{"at most 260 characters are copied", LongTail.c_str(), false, true, Long300.substr(0, 260)}),
    [](const testing::TestParamInfo<TailCase>& info) { return "case" + std::to_string(info.index); });

TEST(AsksForInfo, FindsTheExactSwitchAnywhere) {
    struct {
        const char* tail;
        bool info;
    } cases[] = {
        {" -info", true},
        {"-info", true},
        {" -auto \"C:\\x-info\\y\"", true},  // even inside a folder name
        {" /info", false},
        {" -INFO", false},
        {" -inf", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(AsksForInfo(c.tail), c.info) << c.tail;
}

}  // namespace
