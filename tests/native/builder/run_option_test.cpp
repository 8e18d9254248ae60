// mksfx --run, --wait and --temp: what they store (a sixth string of the configuration block and
// two flags; a file made without them keeps its five strings), what --check shows of them, and
// every command the self-extractor could not start from its archive refused with the reason.
#include <gtest/gtest.h>

#include <ostream>

#include "fake_stub.h"
#include "sfx_reader.h"
#include "test_support.h"

namespace {

const uint32_t kRunWait = 0x00200000, kRunTemp = 0x00400000;

struct Stored {
    const char* name;
    const char* options;       // beyond "tree --stub stub.exe -o out.exe --info i"
    const char* sixth;         // the run command as stored; nullptr: five strings only
    uint32_t runFlags;         // the flags' run bits
};

void PrintTo(const Stored& s, std::ostream* out) { *out << s.name; }

const Stored kStored[] = {
    {"no_run_five_strings", "", nullptr, 0},
    {"run_alone", "--run tree/readme.txt", "tree/readme.txt", 0},
    {"run_with_arguments_as_written", "--run '\"tree/data/empty.txt\"  -x \"a b\"  c '",
     "\"tree/data/empty.txt\"  -x \"a b\"  c ", 0},
    {"backslashes_and_other_case", "--run 'TREE\\README.TXT /q'", "TREE\\README.TXT /q", 0},
    {"wait", "--run tree/readme.txt --wait", "tree/readme.txt", kRunWait},
    {"temp_implies_wait", "--run tree/readme.txt --temp", "tree/readme.txt", kRunWait | kRunTemp},
};

class RunStored : public testing::TestWithParam<Stored> {};

TEST_P(RunStored, SixthStringAndFlags) {
    const Stored& s = GetParam();
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    makeFixtureTree(dir / "tree");
    CommandResult made = runMksfx("tree --stub stub.exe -o out.exe --info i --caption c --caption-title " +
                                  std::string(s.options), dir.path());
    ASSERT_EQ(made.status, 0) << made.err;
    Bytes file = readFile(dir / "out.exe");
    HeaderView h = readHeaderRecord(file);
    std::vector<std::string> expected = {"", "", "", "c", "i"};
    if (s.sixth) expected.push_back(s.sixth);
    EXPECT_EQ(configStrings(file, h), expected);
    EXPECT_EQ(h.flags & (kRunWait | kRunTemp), s.runFlags);
    // The other flags are those of the same options without --run.
    EXPECT_EQ(h.flags & ~(kRunWait | kRunTemp), 0x00000810u | 0x00040000u);

    CommandResult check = runMksfx("--check out.exe", dir.path());
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    if (s.sixth) {
        EXPECT_NE(check.out.find("  run: \""), std::string::npos) << check.out;
        EXPECT_NE(check.out.find("  run command: holds"), std::string::npos) << check.out;
    } else {
        EXPECT_EQ(check.out.find("  run"), std::string::npos) << check.out;
    }
    if (s.runFlags & kRunTemp) EXPECT_NE(check.out.find("from a temporary folder"), std::string::npos) << check.out;
}

INSTANTIATE_TEST_SUITE_P(Commands, RunStored, testing::ValuesIn(kStored),
                         [](const testing::TestParamInfo<Stored>& info) { return std::string(info.param.name); });

// Commands that cannot run from the archive, and option mistakes: the exit status (1 refused,
// 2 usage), the reason on the first line, and no output file.
struct Refused {
    const char* name;
    const char* options;
    int status;
    const char* err;  // the whole of standard error's first line
};

void PrintTo(const Refused& r, std::ostream* out) { *out << r.name; }

const Refused kRefused[] = {
    {"not_an_entry", "--run tree/setup.exe", 1, "mksfx: --run: 'tree/setup.exe' is not a file of the archive"},
    {"a_folder", "--run tree/emptydir", 1, "mksfx: --run: 'tree/emptydir' is a folder of the archive, not a file"},
    {"folder_with_separator", "--run tree/data/", 1, "mksfx: --run: the program must be a relative path"},
    {"absolute", "--run 'C:\\tree\\readme.txt'", 1, "mksfx: --run: the program must be a relative path"},
    {"leading_separator", "--run /tree/readme.txt", 1, "mksfx: --run: the program must be a relative path"},
    {"dot_dot", "--run 'tree/../tree/readme.txt'", 1, "mksfx: --run: the program must be a relative path"},
    {"not_ascii", "--run 'tree/caf\xC3\xA9.exe'", 1, "mksfx: --run: the program must be a relative path"},
    {"device", "--run 'tree/nul'", 1, "mksfx: --run: the program must be a relative path"},
    {"unclosed_quote", "--run '\"tree/readme.txt -q'", 1, "mksfx: --run: the program's opening '\"' has no closing one"},
    {"quote_inside", "--run 'tree/read\"me.txt'", 1, "mksfx: --run: a '\"' inside the program's path"},
    {"text_after_quote", "--run '\"tree/readme.txt\"x'", 1, "mksfx: --run: a '\"' inside the program's path"},
    {"only_spaces", "--run '   '", 1, "mksfx: --run: no program named"},
    {"too_long", "--run \"tree/readme.txt $(printf 'a%.0s' $(seq 1 500))\"", 1,
     "mksfx: --run: the text is 516 bytes, longer than its field of 511"},
    {"empty", "--run ''", 2, "mksfx: --run needs a program"},
    {"wait_without_run", "--wait", 2, "mksfx: --wait and --temp need --run PROGRAM"},
    {"temp_without_run", "--temp", 2, "mksfx: --wait and --temp need --run PROGRAM"},
    {"temp_with_folder", "--run tree/readme.txt --temp --folder x", 2,
     "mksfx: --temp unzips into a new temporary folder; --folder has no use with it"},
};

class RunRefused : public testing::TestWithParam<Refused> {};

TEST_P(RunRefused, ExitStatusReasonAndNoFile) {
    const Refused& r = GetParam();
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    makeFixtureTree(dir / "tree");
    CommandResult result = runMksfx("tree --stub stub.exe -o out.exe " + std::string(r.options), dir.path());
    EXPECT_EQ(result.status, r.status) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind(r.err, 0), 0u) << result.err;
    EXPECT_FALSE(fileExists(dir / "out.exe"));
}

INSTANTIATE_TEST_SUITE_P(Commands, RunRefused, testing::ValuesIn(kRefused),
                         [](const testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

// The same check on a ZIP input joined as it is, whose names may use '\' and a leading '/'.
TEST(RunOption, ZipInputNamesAndCheckOfAChangedCommand) {
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    ASSERT_EQ(run("python3 -c \"import zipfile; z = zipfile.ZipFile('in.zip', 'w'); "
                  "z.writestr('app/Setup Tool.exe', b'MZ'); z.writestr('app/lib/', b'')\"", dir.path()).status, 0);
    CommandResult made = runMksfx("in.zip --stub stub.exe -o out.exe --run '\"app\\setup tool.exe\" /S'", dir.path());
    ASSERT_EQ(made.status, 0) << made.err;
    CommandResult folder = runMksfx("in.zip --stub stub.exe -o f.exe --run app/lib", dir.path());
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "mksfx: --run: 'app/lib' is a folder of the archive, not a file\n");
    // Without quotes the path ends at the space: that is another program.
    CommandResult split = runMksfx("in.zip --stub stub.exe -o s.exe --run 'app/Setup Tool.exe'", dir.path());
    EXPECT_EQ(split.status, 1);
    EXPECT_EQ(split.err, "mksfx: --run: 'app/Setup' is not a file of the archive\n");
}

}  // namespace
