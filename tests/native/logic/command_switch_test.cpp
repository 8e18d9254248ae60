// The command tail: the auto-mode switch with its folder, and "-info". The wiring (the catalogue's
// words, AutoMode and DestinationFolder) runs under Wine in tests/win32/program/command_line_test.cpp.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "exact_text.h"
#include "program/command_switch.h"

namespace {

// These are passed as the caller's words, written in upper case like the folded switch word.
const char AutoWord[] = "AUTO";
const char NoAutoWord[] = "NOAUTO";

// result is what ReadAutoSwitch returns; folder, when set, is the exact text the returned pointer
// and length should cover.
struct SwitchCase {
    std::string tail;
    const char* what;
    AutoSwitch result;
    std::optional<std::string> folder;  // nullopt: no folder given
};

// Failures name the case by what it is.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.what; }

// These 300 bytes show that ReadAutoSwitch itself cuts nothing.
const std::string Long300(300, 'x');

// The fold clears bit 5 of each byte of the first switch word up to a space. In -autoc:\dir the
// folder is folded with the word, so c becomes C, the colon 0x3A becomes 0x1A and dir becomes DIR,
// while a folder after a space keeps its case.
const SwitchCase SwitchCases[] = {
    // The AUTO word, spelt in any case, after '-' or '/'.
    {" -auto", "dash, lower case, after a quoted name", AUTO_SWITCH_ON, std::nullopt},
    {" /AUTO", "slash, upper case", AUTO_SWITCH_ON, std::nullopt},
    {" -Auto", "mixed case", AUTO_SWITCH_ON, std::nullopt},
    {"-auto", "after an unquoted name (no leading space)", AUTO_SWITCH_ON, std::nullopt},
    {" -auto    ", "trailing spaces give no folder", AUTO_SWITCH_ON, std::nullopt},
    {" -autox", "a longer word that starts with AUTO; the rest is the folder", AUTO_SWITCH_ON, "X"},
    // The folder after AUTO.
    {" -auto \"C:\\My Files\" -x", "quoted folder", AUTO_SWITCH_ON, "C:\\My Files"},
    {" -auto \"c:\\my files\"", "a quoted folder keeps its case", AUTO_SWITCH_ON, "c:\\my files"},
    {" -auto \"C:\\open end", "quoted folder without closing quote", AUTO_SWITCH_ON, "C:\\open end"},
    {" -auto \"\"", "an empty quoted folder is a folder", AUTO_SWITCH_ON, ""},
    {" -auto \"", "a lone quote is an empty folder", AUTO_SWITCH_ON, ""},
    {" -auto C:\\My Files -x", "unquoted folder takes the whole rest", AUTO_SWITCH_ON, "C:\\My Files -x"},
    {" -auto d:\\out", "an unquoted folder keeps its case", AUTO_SWITCH_ON, "d:\\out"},
    {" /auto   D:\\out", "several spaces before the folder", AUTO_SWITCH_ON, "D:\\out"},
    {" -autoc:\\dir", "folder right after the word is folded with it", AUTO_SWITCH_ON, "C\x1a\\DIR"},
    {" -auto\xe4", "a byte above 0x7F is folded by bit 5 too", AUTO_SWITCH_ON, "\xc4"},
    {" -auto " + Long300, "a long folder is given whole (the caller cuts it)", AUTO_SWITCH_ON, Long300},
    // The NOAUTO word.
    {" -noauto", "noauto clears", AUTO_SWITCH_OFF, std::nullopt},
    {" /NOAUTO D:\\x", "NOAUTO with a folder gives no folder", AUTO_SWITCH_OFF, std::nullopt},
    {" -noautox", "a longer word that starts with NOAUTO", AUTO_SWITCH_OFF, std::nullopt},
    // No switch that counts.
    {" -x -auto", "only the first switch counts", AUTO_SWITCH_NONE, std::nullopt},
    {" C:/dir -auto", "a '/' in an earlier argument is the first switch", AUTO_SWITCH_NONE, std::nullopt},
    {" -au", "too short", AUTO_SWITCH_NONE, std::nullopt},
    {" /aut", "too short, at the end", AUTO_SWITCH_NONE, std::nullopt},
    {" -noaut", "as long as AUTO but neither word", AUTO_SWITCH_NONE, std::nullopt},
    {" -", "a dash alone", AUTO_SWITCH_NONE, std::nullopt},
    {" -info", "other word", AUTO_SWITCH_NONE, std::nullopt},
    {" C:\\folder", "no switch", AUTO_SWITCH_NONE, std::nullopt},
    {"", "empty tail", AUTO_SWITCH_NONE, std::nullopt},
};

// Each SwitchCases row runs as its own test. In C:/dir -auto, for example, the first switch is
// /dir, which matches no word, so the later -auto is ignored.
class ReadAutoSwitchTable : public testing::TestWithParam<SwitchCase> {};

TEST_P(ReadAutoSwitchTable, FindsTheSwitchAndFolder) {
    const SwitchCase& c = GetParam();
    // ExactText holds the tail in a buffer the call may change, since it folds the first switch
    // word in place.
    ExactText tail(c.tail);
    // These sentinels show that ReadAutoSwitch writes the folder pointer in every case, nullptr
    // when there is no folder.
    const char* folder = "(untouched)";
    uint32_t folderLength = 12345;
    EXPECT_EQ(c.result, ReadAutoSwitch(tail.get(), AutoWord, NoAutoWord, &folder, &folderLength)) << c.what;
    if (c.folder) {
        ASSERT_NE(nullptr, folder) << c.what;
        // The folder is compared by length because it points into the tail and can be followed by
        // its closing quote or more text.
        EXPECT_EQ(*c.folder, std::string(folder, folderLength)) << c.what;
    } else {
        EXPECT_EQ(nullptr, folder) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Tails, ReadAutoSwitchTable, testing::ValuesIn(SwitchCases));

// The first switch word is folded in place up to the first space; nothing else is changed.
TEST(ReadAutoSwitch, FoldsOnlyTheFirstSwitchWord) {
    // Each tail is paired with the text it should hold after the call: only the first switch word
    // is upper-cased, up to its space, and a later -auto stays as it was.
    struct {
        const char* tail;
        const char* after;
    } const cases[] = {
        {" -auto \"c:\\x\"", " -AUTO \"c:\\x\""},
        {" -x -auto", " -X -auto"},
        {" -noauto d:\\x", " -NOAUTO d:\\x"},
        {" /aut", " /aut"},  // too short: left alone
        {"c:\\x", "c:\\x"},  // no switch
    };
    for (const auto& c : cases) {
        ExactText tail(c.tail);
        // folder and folderLength are outputs only; this test reads the tail.
        const char* folder;
        uint32_t folderLength;
        ReadAutoSwitch(tail.get(), AutoWord, NoAutoWord, &folder, &folderLength);
        EXPECT_STREQ(c.after, tail.get()) << c.tail;
    }
}

// The words are the caller's (the catalogue's): other words, other lengths.
TEST(ReadAutoSwitch, TakesTheWordsItIsGiven) {
    // With GO and HALT, -go matches and the folder after its space keeps its case, while -auto is
    // no longer a word.
    struct {
        const char* tail;
        AutoSwitch result;
        const char* folder;  // nullptr: no folder given
    } const cases[] = {
        {" -go c:\\x", AUTO_SWITCH_ON, "c:\\x"},
        {" -halt", AUTO_SWITCH_OFF, nullptr},
        {" -g", AUTO_SWITCH_NONE, nullptr},  // shorter than both words
        {" -auto", AUTO_SWITCH_NONE, nullptr},
    };
    for (const auto& c : cases) {
        ExactText tail(c.tail);
        const char* folder;
        uint32_t folderLength;
        EXPECT_EQ(c.result, ReadAutoSwitch(tail.get(), "GO", "HALT", &folder, &folderLength)) << c.tail;
        if (c.folder) {
            ASSERT_NE(nullptr, folder) << c.tail;
            EXPECT_EQ(c.folder, std::string(folder, folderLength)) << c.tail;
        } else {
            EXPECT_EQ(nullptr, folder) << c.tail;
        }
    }
}

// A tail and whether AsksForInfo should find -info in it.
struct InfoCase {
    const char* tail;
    const char* what;
    bool info;
};

// Failures name the case by what it is.
void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.what; }

// -info counts only in lower case after a dash, as a word of its own between the start or a space
// and a space or the end, and outside quotes. The same letters inside a folder name do not count.
const InfoCase InfoCases[] = {
    {" -info", "after a quoted name", true},
    {"-info", "at the start", true},
    {" -auto C:\\out -info", "a later word, after an unquoted folder", true},
    {" -info -auto C:\\out", "the first of several words", true},
    {" -auto  -info  ", "between runs of spaces", true},
    {" /info", "a slash is not enough", false},
    {" -INFO", "the case must match", false},
    {" -inf", "cut short at the end", false},
    {" -infox", "followed by more letters", false},
    {"", "empty tail", false},
    // The five characters inside a longer word, such as a folder name, belong to that word.
    {" -auto C:\\tmp\\out-infozip", "inside a component, unquoted", false},
    {" -auto C:\\Users\\ann\\my-information", "inside the last component", false},
    {" -auto D:\\-info\\x", "at the start of a component", false},
    {" -auto D:\\geo-info", "at the end of a component", false},
    {" -auto \\\\server\\share\\geo-info", "at the end of a UNC path", false},
    {" -auto \"C:\\x-info\\y\"", "inside a quoted folder", false},
    {" -auto \"C:\\my files\\ -info\"", "a word of its own, but between quotes", false},
    {" -auto \"C:\\my files\" -info", "after a quoted folder", true},
    {" -auto C:\\out-info", "at the end of the tail, joined to the folder", false},
};

class AsksForInfoTable : public testing::TestWithParam<InfoCase> {};

TEST_P(AsksForInfoTable, FindsTheSwitchAsAWordOfItsOwn) {
    const InfoCase& c = GetParam();
    EXPECT_EQ(c.info, AsksForInfo(ExactText(c.tail).get())) << c.what << ": \"" << c.tail << "\"";
}

INSTANTIATE_TEST_SUITE_P(Tails, AsksForInfoTable, testing::ValuesIn(InfoCases));

}  // namespace
