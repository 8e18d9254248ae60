// The run command of mksfx --run as the stub reads it: how the stored text splits into program and
// arguments, the full path the stub starts, and the exit code after the start. The same split is
// mksfx's check (tests/native/builder/run_option_test.cpp); the start itself runs under Wine
// (tests/e2e/program/run_command_e2e.py).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "format/run_command.h"
#include "program/after_run.h"

namespace {

struct SplitCase {
    const char* command;
    const char* what;
    RunCommandResult result;
    const char* program;    // when RUN_COMMAND_OK
    const char* arguments;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.what; }

const SplitCase SplitCases[] = {
    {"setup.exe", "a program alone", RUN_COMMAND_OK, "setup.exe", ""},
    {"setup.exe /S /D=x", "arguments after the first space, as written", RUN_COMMAND_OK, "setup.exe", "/S /D=x"},
    {"  bin/setup.exe   -a  \"b c\" ", "leading spaces skipped, the arguments' inner and last spaces kept",
     RUN_COMMAND_OK, "bin/setup.exe", "-a  \"b c\" "},
    {"\"My App\\set up.exe\" \"x y\"", "a quoted path with spaces", RUN_COMMAND_OK, "My App\\set up.exe", "\"x y\""},
    {"\"a.exe\"", "a quoted path alone", RUN_COMMAND_OK, "a.exe", ""},
    {"a.cmd\tx", "a tab ends the program too", RUN_COMMAND_OK, "a.cmd", "x"},
    {"", "empty", RUN_COMMAND_EMPTY, nullptr, nullptr},
    {"   ", "spaces only", RUN_COMMAND_EMPTY, nullptr, nullptr},
    {"\"\" x", "empty quotes", RUN_COMMAND_EMPTY, nullptr, nullptr},
    {"\"a b.exe", "an unclosed quote", RUN_COMMAND_UNCLOSED_QUOTE, nullptr, nullptr},
    {"a\"b.exe", "a quote inside an unquoted path", RUN_COMMAND_STRAY_QUOTE, nullptr, nullptr},
    {"\"a.exe\"x", "text right after the closing quote", RUN_COMMAND_STRAY_QUOTE, nullptr, nullptr},
    {"C:\\x.exe", "a drive: absolute", RUN_COMMAND_UNSAFE, nullptr, nullptr},
    {"\\x.exe", "a leading backslash", RUN_COMMAND_UNSAFE, nullptr, nullptr},
    {"/x.exe", "a leading slash", RUN_COMMAND_UNSAFE, nullptr, nullptr},
    {"\\\\server\\share\\x.exe", "a network path", RUN_COMMAND_UNSAFE, nullptr, nullptr},
    {"a/../../x.exe", "a '..' component", RUN_COMMAND_UNSAFE, nullptr, nullptr},
    {"bin/", "a folder", RUN_COMMAND_UNSAFE, nullptr, nullptr},
    {"bin/CON", "a device name", RUN_COMMAND_UNSAFE, nullptr, nullptr},
    {"caf\xE9.exe", "a byte outside ASCII", RUN_COMMAND_UNSAFE, nullptr, nullptr},
    {"a\x01.exe", "a control character", RUN_COMMAND_UNSAFE, nullptr, nullptr},
};

class SplitRunCommandTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitRunCommandTest, ProgramAndArguments) {
    const SplitCase& c = GetParam();
    RunCommandParts parts{};
    ASSERT_EQ(SplitRunCommand(c.command, &parts), c.result);
    if (c.result != RUN_COMMAND_OK) return;
    EXPECT_EQ(std::string(parts.program, parts.programLength), c.program);
    EXPECT_STREQ(parts.arguments, c.arguments);
}

INSTANTIATE_TEST_SUITE_P(Commands, SplitRunCommandTest, testing::ValuesIn(SplitCases));

// The program's path has at most 200 bytes, the longest entry name.
TEST(SplitRunCommand, LongestProgramPath) {
    std::string longest(200, 'a'), tooLong(201, 'a');
    RunCommandParts parts{};
    EXPECT_EQ(SplitRunCommand(longest.c_str(), &parts), RUN_COMMAND_OK);
    EXPECT_EQ(SplitRunCommand(tooLong.c_str(), &parts), RUN_COMMAND_UNSAFE);
}

TEST(ComposeProgramPath, FolderSeparatorsAndRoom) {
    RunCommandParts parts{};
    ASSERT_EQ(SplitRunCommand("bin/sub/setup.exe -q", &parts), RUN_COMMAND_OK);
    char out[64];
    ASSERT_TRUE(ComposeProgramPath("C:\\Temp\\BSX1.tmp", parts, out, sizeof out));
    EXPECT_STREQ(out, "C:\\Temp\\BSX1.tmp\\bin\\sub\\setup.exe");
    ASSERT_TRUE(ComposeProgramPath("C:\\", parts, out, sizeof out));
    EXPECT_STREQ(out, "C:\\bin\\sub\\setup.exe");
    // Exactly full (the NUL in the last byte), then one byte short.
    std::string expected = "D:\\x\\bin\\sub\\setup.exe";
    char exact[23];
    ASSERT_EQ(expected.size() + 1, sizeof exact);
    EXPECT_TRUE(ComposeProgramPath("D:\\x", parts, exact, sizeof exact));
    EXPECT_EQ(exact, expected);
    char shortBy1[22];
    EXPECT_FALSE(ComposeProgramPath("D:\\x", parts, shortBy1, sizeof shortBy1));
    EXPECT_STREQ(shortBy1, "");
    char tiny[4];
    EXPECT_FALSE(ComposeProgramPath("D:\\long folder", parts, tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "");
}

// What follows a run, and the exit code a script gets.
TEST(AfterRun, StartOnlyAfterACompleteRunAndTheExitCode) {
    EXPECT_TRUE(ProgramIsDue(true, true));
    EXPECT_FALSE(ProgramIsDue(true, false));   // cancelled, stopped, failed, or the dialog closed unused
    EXPECT_FALSE(ProgramIsDue(false, true));   // no command: as before

    struct Case {
        uint32_t runResult;
        StartOutcome outcome;
        uint32_t programExit;
        uint32_t exitCode;
    } cases[] = {
        {0, START_NOT_DUE, 99, 0},      // no command, complete: unchanged
        {1, START_NOT_DUE, 99, 1},      // cancelled: nothing started
        {2, START_NOT_DUE, 99, 2},      // failed: nothing started
        {0, START_FAILED, 0, 2},        // could not start
        {0, START_STARTED, 99, 0},      // started, not waited for
        {0, START_ENDED, 0, 0},
        {0, START_ENDED, 7, 7},         // the program's own result
        {0, START_ENDED, 0xC0000005u, 0xC0000005u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExitCodeAfterRun(c.runResult, c.outcome, c.programExit), c.exitCode)
            << c.runResult << " " << c.outcome << " " << c.programExit;
}

}  // namespace
