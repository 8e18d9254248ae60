// The silent switch of the command tail: the word alone in any case, first switch only, with the
// folder rules of the AUTO word, and the tail left as it was (the "-info" look comes after).
// The wiring (SilentMode, the folder, no box at start-up) runs under Wine in tests/e2e/program.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "exact_text.h"
#include "program/command_switch.h"

namespace {

const char SilentWord[] = "SILENT";

struct SilentCase {
    const char* tail;
    const char* what;
    bool silent;
    std::optional<std::string> folder;  // nullopt: no folder given
};

void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.what; }

const SilentCase SilentCases[] = {
    {" -silent", "dash, lower case, after a quoted name", true, std::nullopt},
    {"/SILENT", "slash, upper case, at the start", true, std::nullopt},
    {" -Silent   ", "mixed case, trailing spaces give no folder", true, std::nullopt},
    {" -silent C:\\Out dir", "an unquoted folder takes the rest, case kept", true, "C:\\Out dir"},
    {" -silent \"c:\\my files\" -x", "a quoted folder ends at its quote", true, "c:\\my files"},
    {" -silent \"C:\\open", "a quote never closed runs to the end", true, "C:\\open"},
    {" -silentc:\\dir", "a longer word is not the switch", false, std::nullopt},
    {" -silently", "a longer word, letters only", false, std::nullopt},
    {" -silen", "cut short", false, std::nullopt},
    {" -auto -silent", "only the first switch counts", false, std::nullopt},
    {" -info -silent", "-info first: not silent", false, std::nullopt},
    {" C:/x -silent", "a '/' in an earlier argument is the first switch", false, std::nullopt},
    {" -s\xc9lent", "bit 5 folds letters only: 0xC9 is not 'I'", false, std::nullopt},
    {"", "empty tail", false, std::nullopt},
};

class SilentSwitchTable : public testing::TestWithParam<SilentCase> {};

TEST_P(SilentSwitchTable, FindsTheWordAndFolderWithoutChangingTheTail) {
    const SilentCase& c = GetParam();
    ExactText tail(c.tail);
    const char* folder = "(untouched)";
    uint32_t folderLength = 12345;
    EXPECT_EQ(c.silent, ReadSilentSwitch(tail.get(), SilentWord, &folder, &folderLength)) << c.what;
    if (c.folder) {
        ASSERT_NE(nullptr, folder) << c.what;
        EXPECT_EQ(*c.folder, std::string(folder, folderLength)) << c.what;
    } else if (c.silent) {
        EXPECT_EQ(nullptr, folder) << c.what;
    }
    EXPECT_STREQ(c.tail, tail.get()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Tails, SilentSwitchTable, testing::ValuesIn(SilentCases));

}  // namespace
