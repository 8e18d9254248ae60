// The command line as scripts see it: --help and --version on stdout with status 0, usage errors
// on stderr with status 2 and every line starting "mksfx: ", refusals with status 1.
#include <gtest/gtest.h>

#include <sstream>

#include "test_support.h"

namespace {

// Returns true only when the text has at least one line and each line starts with "mksfx: ", so an
// empty stderr fails; getline drops the final newline, so a trailing one adds no empty line.
bool everyLineStartsWithName(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    bool any = false;
    while (std::getline(lines, line)) {
        if (line.rfind("mksfx: ", 0) != 0) return false;
        any = true;
    }
    return any;
}

TEST(CommandLine, HelpGoesToStdoutWithStatus0) {
    // The third form checks that --help wins even when an input and -o are also given.
    for (const char* option : {"--help", "-h", "in.zip --help -o x.exe"}) {
        SCOPED_TRACE(option);
        CommandResult r = runMksfx(option);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // rfind at position 0 tests a prefix: the capitalised "Usage:" line must open stdout,
        // unlike the lowercase "usage:" line that usage errors print.
        EXPECT_EQ(r.out.rfind("Usage: mksfx [OPTIONS] INPUT... -o OUTPUT.exe\n", 0), 0u);
        for (const char* documented : {"--whole-image-crc", "--span SIZE --disks DIR [--span-exe]", "Exit status: 0 made",
                                       "1 input refused", "2 usage error", "PKBACK# 001", "--caption-title", "--check FILE.exe",
                                       "--icon FILE.ico", "--version-info KEY=VALUE", "--password-file FILE", "SOURCE_DATE_EPOCH"})
            EXPECT_NE(r.out.find(documented), std::string::npos) << documented;
    }
}

TEST(CommandLine, VersionGoesToStdout) {
    CommandResult r = runMksfx("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("mksfx ", 0), 0u) << r.out;
    // The version line must also name the zlib it was built with, in parentheses.
    EXPECT_NE(r.out.find("(zlib 1."), std::string::npos) << r.out;
}

// The span cases pin the size rules: "1.44m" is no size, and 0, 2g and 4g are all out of range, so
// 2 GiB itself is refused.
TEST(CommandLine, UsageErrorsGoToStderrWithStatus2) {
    struct Case {
        const char* arguments;
        const char* says;
    } cases[] = {
        {"", "no input given"},
        {"-o out.exe", "no input given"},
        {"in.zip", "no output given"},
        {"in.zip -o out.exe --frobnicate", "unknown option '--frobnicate'"},
        {"in.zip -o out.exe --auto=yes", "unknown option '--auto=yes'"},
        {"in.zip -o", "option '--output' needs a value"},
        {"in.zip -o out.exe --folder a --folder b", "given twice"},
        {"in.zip -o out.exe --query", "need --message"},
        {"in.zip -o out.exe --message hi --query --okcancel", "exclude each other"},
        {"in.zip -o out.exe --no-crc --crc-from-sections", "exclude each other"},
        {"in.zip -o out.exe --no-crc --whole-image-crc", "exclude each other"},
        {"in.zip -o out.exe --password --password-file pw.txt", "exclude each other"},
        {"--check a.exe in.zip", "takes no INPUT and no -o"},
        {"--check a.exe -o b.exe", "takes no INPUT and no -o"},
        {"in.zip -o out.exe --span 1m", "--span needs --disks DIR"},
        {"in.zip -o out.exe --disks d", "need --span SIZE"},
        {"in.zip -o out.exe --span-exe", "need --span SIZE"},
        {"in.zip -o out.exe --span 1.44m --disks d", "is not a size"},
        {"in.zip -o out.exe --span 0 --disks d", "between 1 byte and 2 GiB"},
        {"in.zip -o out.exe --span 2g --disks d", "between 1 byte and 2 GiB"},
        {"in.zip -o out.exe --span 4g --disks d", "between 1 byte and 2 GiB"},
    };
    // Each case must give status 2, nothing on stdout, stderr lines that all begin with the
    // program name, the reason, and the short usage line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        CommandResult r = runMksfx(c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(everyLineStartsWithName(r.err)) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: mksfx [OPTIONS] INPUT... -o OUTPUT.exe"), std::string::npos) << r.err;
    }
}

TEST(CommandLine, FailuresAfterParsingAreOneLineWithStatus1) {
    ScratchDir dir;
    // Both the input and the stub are missing, but only the stub is named, and in exactly one
    // newline-ended line.
    CommandResult missing = runMksfx("nothing.zip -o out.exe --stub nostub.exe", dir.path());
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "mksfx: nostub.exe: cannot open for reading\n");
}

TEST(CommandLine, ValueForms) {
    // "--option=value", "--option value" and "--" before an input that starts with '-'.
    ScratchDir dir;
    // Status 1 rather than 2 shows that parsing accepted both "=" forms and that "--" made
    // "-in.zip" an input; only then did the missing stub stop the run.
    CommandResult r = runMksfx("--output=out.exe --stub=nostub.exe -- -in.zip", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mksfx: nostub.exe: cannot open for reading\n");
}

}  // namespace
