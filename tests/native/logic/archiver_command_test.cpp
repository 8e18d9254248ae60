// The archiver's command line for this file, made from the registered open command. The wiring
// (the registry read, WinExec, message 27) runs under Wine in tests/win32/ui/archiver_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exact_text.h"
#include "format/sfx_header.h"
#include "shell/archiver_command.h"

namespace {

// A registered open command and the length its program part should have; 0 marks a command with no
// usable program.
struct ProgramPartCase {
    const char* openCommand;
    const char* what;
    uint32_t length;  // 0: unusable
};

// Failures name the case by what it is.
void PrintTo(const ProgramPartCase& c, std::ostream* os) { *os << c.what; }

// Lengths count characters: C:\brovik\record.exe is 20, and the quoted path with spaces is 39
// characters plus its two quotes, so 41. A tab counts as part of the path, so C:\a, tab, b.exe is
// 10.
const ProgramPartCase ProgramPartCases[] = {
    {"C:\\brovik\\record.exe /open \"%1\"", "an unquoted path ends at the first space", 20},
    {"C:\\Program Files\\Brovik Test\\record.exe \"%1\"", "even inside a folder name", 10},
    {"C:\\brovik\\record.exe", "a value without a space is all program", 20},
    {"\"C:\\Program Files\\Brovik Test\\record.exe\" \"%1\"", "a quoted path is kept whole, quotes included", 41},
    {"\"C:\\a b\\x.exe\"", "a quoted path alone", 14},
    {"\"C:\\a\"b c", "the quoted part ends at its closing quote", 6},
    {"\"C:\\Program Files\\Brovik Test\\record.exe", "a quote never closed is unusable", 0},
    {"\"", "a lone quote is unusable", 0},
    {"\"\"", "an empty quoted path", 2},
    {"C:\\a\tb.exe x", "a tab does not end the path", 10},
    {" C:\\x.exe", "a leading space leaves no program", 0},
    {"", "an empty value is unusable", 0},
};

class ProgramPart : public testing::TestWithParam<ProgramPartCase> {};

TEST_P(ProgramPart, Length) {
    const ProgramPartCase& c = GetParam();
    EXPECT_EQ(c.length, ProgramPartLength(ExactText(c.openCommand).get())) << c.what << ": " << c.openCommand;
}

INSTANTIATE_TEST_SUITE_P(OpenCommands, ProgramPart, testing::ValuesIn(ProgramPartCases));

const char SelfPath[] = "C:\\DL\\SETUP.EXE";
// ZipDisks is a spanned set alone; ExeDisks adds SFX_SPAN_EXE, which the cases show keeps the
// program's own name.
const uint32_t ZipDisks = SFX_SPANNED, ExeDisks = SFX_SPANNED | SFX_SPAN_EXE;

// selfPath is the stub's own path, whose extension the spanned-set flags can change; a null
// command means BuildArchiverCommand must return false.
struct CommandCase {
    const char* openCommand;
    const char* selfPath;
    uint32_t flags;
    const char* what;
    const char* command;  // nullptr: refused
};

// Failures name the case by what it is.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.what; }

// The program part is kept and the rest of the open command is dropped, then a space and the
// quoted self path follow. With ZipDisks the self path's extension becomes .ZIP, or .ZIP is added
// when its last component has no dot.
const CommandCase CommandCases[] = {
    {"C:\\brovik\\record.exe /open \"%1\"", SelfPath, 0, "the argument pattern is replaced",
     "C:\\brovik\\record.exe \"C:\\DL\\SETUP.EXE\""},
    {"\"C:\\Program Files\\Brovik Test\\record.exe\" \"%1\"", SelfPath, 0,
     "a quoted program path with spaces stays whole",
     "\"C:\\Program Files\\Brovik Test\\record.exe\" \"C:\\DL\\SETUP.EXE\""},
    {"C:\\brovik\\record.exe", SelfPath, 0, "a program path alone still gets our path",
     "C:\\brovik\\record.exe \"C:\\DL\\SETUP.EXE\""},
    {"C:\\Program Files\\Brovik Test\\record.exe \"%1\"", SelfPath, 0,
     "an unquoted program path is cut at its first space", "C:\\Program \"C:\\DL\\SETUP.EXE\""},
    {"\"C:\\Program Files\\Brovik Test\\record.exe", SelfPath, 0, "a quote never closed", nullptr},
    {"", SelfPath, 0, "an empty value", nullptr},
    {"C:\\brovik\\record.exe \"%1\"", SelfPath, ZipDisks, "a spanned set with .zip disks names the .zip",
     "C:\\brovik\\record.exe \"C:\\DL\\SETUP.ZIP\""},
    {"C:\\brovik\\record.exe \"%1\"", "C:\\DL\\SETUP", ZipDisks, "a program without extension: the disk's name",
     "C:\\brovik\\record.exe \"C:\\DL\\SETUP.ZIP\""},
    {"a.exe", "C:\\my.dir\\SETUP", ZipDisks, "a dot in a folder is no extension", "a.exe \"C:\\my.dir\\SETUP.ZIP\""},
    {"C:\\brovik\\record.exe \"%1\"", SelfPath, ExeDisks, "a spanned set with .exe disks names the program",
     "C:\\brovik\\record.exe \"C:\\DL\\SETUP.EXE\""},
    {"C:\\brovik\\record.exe \"%1\"", SelfPath, SFX_SPAN_EXE, "the .exe-disk flag alone is no spanned set",
     "C:\\brovik\\record.exe \"C:\\DL\\SETUP.EXE\""},
    {"C:\\brovik\\record.exe \"%1\"", SelfPath, ZipDisks | SFX_AUTO | SFX_PASSWORD, "other flags do not matter",
     "C:\\brovik\\record.exe \"C:\\DL\\SETUP.ZIP\""},
    {"a.exe", "ab", ZipDisks, "a short name gets the extension", "a.exe \"ab.ZIP\""},
    {"a.exe", "", 0, "an empty path is still quoted", "a.exe \"\""},
};

class ArchiverCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(ArchiverCommand, Build) {
    const CommandCase& c = GetParam();
    // The buffer is prefilled with # so that stray bytes or a missing terminator would show in the
    // string comparison.
    std::vector<char> command(600, '#');
    bool built = BuildArchiverCommand(command.data(), uint32_t(command.size()), ExactText(c.openCommand).get(),
                                      ExactText(c.selfPath).get(), c.flags);
    if (c.command) {
        ASSERT_TRUE(built) << c.what;
        EXPECT_EQ(std::string(c.command), command.data()) << c.what;
    } else {
        EXPECT_FALSE(built) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(OpenCommands, ArchiverCommand, testing::ValuesIn(CommandCases));

// The longest program part and path the stub's buffers hold fill a command of exactly their
// size; one byte less is refused rather than overrun (the buffer is exact on the heap).
TEST(ArchiverCommandCapacity, FitsExactlyOrIsRefused) {
    const std::string openCommand = std::string(260, 'p');
    const std::string selfPath = std::string(260, 's');
    // 260 + 2 + 260 + 1 = 523 characters: the program part, a space and an opening quote, the
    // path, then the closing quote.
    const std::string expected = openCommand + " \"" + selfPath + "\"";
    // A capacity of 524 leaves room for the terminator and must succeed; 523 is one byte short and
    // must be refused.
    for (size_t capacity : {expected.size() + 1, expected.size()}) {
        std::unique_ptr<char[]> command(new char[capacity]);
        bool built = BuildArchiverCommand(command.get(), uint32_t(capacity), ExactText(openCommand).get(),
                                          ExactText(selfPath).get(), 0);
        if (capacity > expected.size()) {
            ASSERT_TRUE(built);
            EXPECT_EQ(expected, command.get());
        } else {
            EXPECT_FALSE(built);
        }
    }
}

}  // namespace
