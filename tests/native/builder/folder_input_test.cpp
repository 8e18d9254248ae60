// Files and folders as input: the mksfx binary packs a fixture tree itself, and the result is read
// back with the tests' own reader, with unzip and with 7z: names, order, folder entries, methods,
// times, flags and contents. Refusals of what the stub could not unzip or what would be unsafe
// are one table of cases, each a small tree made in front of the reader.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "fake_stub.h"
#include "format/sfx_header.h"
#include "sfx_reader.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const time_t kStamp = 1559624768;  // 2019-06-04 05:06:08 UTC, an even second

std::vector<std::string> namesOf(const std::vector<CentralEntry>& entries) {
    std::vector<std::string> names;
    for (const CentralEntry& e : entries) names.push_back(e.name);
    return names;
}

const CentralEntry& entryNamed(const std::vector<CentralEntry>& entries, const std::string& name) {
    for (const CentralEntry& e : entries)
        if (e.name == name) return e;
    throw std::runtime_error("no entry " + name);
}

void stampTree(const std::string& root, time_t when) {
    ASSERT_EQ(run("find . -exec touch -h -d @" + std::to_string(when) + " {} +", root).status, 0);
}

// A tree with what packing must get right: a text that deflates, noise that does not, an empty
// file, nested and empty folders, a name outside ASCII, a file larger than the whole-file
// buffer (it streams) and a symbolic link to a file inside the tree.
void makePackTree(const std::string& root) {
    makeFixtureTree(root);
    writeText(root + "/caf\xC3\xA9/men\xC3\xBC.txt", "coffee\n");
    fs::create_directories(root + "/a/b/empty too");
    writeFile(root + "/a/b/big text.log", Bytes(9u << 20, 'x'));
    writeFile(root + "/a/noise-9m.bin", noise(9u << 20, 3));
    fs::create_symlink("../readme.txt", root + "/a/link-to-readme.txt");
}

TEST(FolderInput, PacksTheTreeUnderItsOwnName) {
    if (!haveTool("unzip") || !haveTool("7z")) GTEST_SKIP() << "unzip and 7z are needed";
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    makePackTree(dir / "tree");
    stampTree(dir / "tree", kStamp);
    CommandResult r = runMksfx("tree -o out.exe --stub stub.exe", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");

    Bytes out = readFile(dir / "out.exe");
    std::vector<CentralEntry> cd = readZipDirectory(out);
    // Sorted component by component; folders only when empty; '/' between names.
    EXPECT_EQ(namesOf(cd), (std::vector<std::string>{
                               "tree/a/b/big text.log", "tree/a/b/empty too/", "tree/a/link-to-readme.txt",
                               "tree/a/noise-9m.bin", "tree/caf\xC3\xA9/men\xC3\xBC.txt", "tree/data/empty.txt",
                               "tree/data/noise.bin", "tree/emptydir/", "tree/readme.txt"}));
    for (const CentralEntry& e : cd) {
        SCOPED_TRACE(e.name);
        bool nonAscii = std::any_of(e.name.begin(), e.name.end(), [](char c) { return (unsigned char)c >= 0x80; });
        EXPECT_EQ(e.flags & 0x0800, nonAscii ? 0x0800 : 0) << "UTF-8 flag";
        EXPECT_EQ(e.flags & 0x0008, 0) << "no data descriptors";
        bool folder = e.name.back() == '/';
        EXPECT_EQ(e.externalAttributes, folder ? 0x10u : 0u);
        if (folder) EXPECT_EQ(e.compressedSize + e.uncompressedSize + e.crc, 0u);
    }
    // Deflated when that makes it smaller, else stored.
    EXPECT_EQ(entryNamed(cd, "tree/readme.txt").method, 8);
    EXPECT_EQ(entryNamed(cd, "tree/a/b/big text.log").method, 8);
    EXPECT_EQ(entryNamed(cd, "tree/data/noise.bin").method, 0);
    EXPECT_EQ(entryNamed(cd, "tree/a/noise-9m.bin").method, 0);
    EXPECT_EQ(entryNamed(cd, "tree/data/empty.txt").method, 0);
    EXPECT_EQ(entryNamed(cd, "tree/a/noise-9m.bin").compressedSize, 9u << 20);

    // unzip and 7z accept it; unzip gives back the tree (the link as the file it leads to) and
    // the times to the second.
    CommandResult test = run("unzip -t out.exe && 7z t out.exe", dir.path());
    EXPECT_EQ(test.status, 0) << test.out << test.err;
    EXPECT_EQ(test.err, "");
    ASSERT_EQ(run("unzip -q out.exe -d x", dir.path()).status, 0);
    EXPECT_EQ(run("diff -r tree x/tree", dir.path()).status, 0);
    struct stat st;
    ASSERT_EQ(stat((dir / "x/tree/readme.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, kStamp) << "DOS time in local time, read back in local time";
}

TEST(FolderInput, SameTreeSameBytesAndInputForms) {
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    makeFixtureTree(dir / "one/tree");
    makeFixtureTree(dir / "two/tree");
    stampTree(dir / "one", kStamp);
    stampTree(dir / "two", kStamp);
    // Made in another order, with other inode numbers: the same bytes.
    ASSERT_EQ(runMksfx("one/tree -o 1.exe --stub stub.exe", dir.path()).status, 0);
    ASSERT_EQ(runMksfx("two/tree/ -o 2.exe --stub stub.exe", dir.path()).status, 0);
    EXPECT_TRUE(readFile(dir / "1.exe") == readFile(dir / "2.exe"));

    // "DIR/." puts the contents at the top; several inputs go side by side; a file input alone.
    ASSERT_EQ(runMksfx("one/tree/. -o top.exe --stub stub.exe", dir.path()).status, 0);
    EXPECT_EQ(namesOf(readZipDirectory(readFile(dir / "top.exe"))),
              (std::vector<std::string>{"data/empty.txt", "data/noise.bin", "emptydir/", "readme.txt"}));
    ASSERT_EQ(runMksfx("one/tree/readme.txt one/tree/data -o two.exe --stub stub.exe", dir.path()).status, 0);
    EXPECT_EQ(namesOf(readZipDirectory(readFile(dir / "two.exe"))),
              (std::vector<std::string>{"data/empty.txt", "data/noise.bin", "readme.txt"}));

    // One input that starts with a ZIP signature is joined as it is, whatever its name; beside
    // another input it is a file like any other.
    ASSERT_EQ(run("cd one/tree && zip -q -r -X ../../archive.bin .", dir.path()).status, 0);
    ASSERT_EQ(runMksfx("archive.bin -o joined.exe --stub stub.exe", dir.path()).status, 0);
    EXPECT_EQ(namesOf(readZipDirectory(readFile(dir / "joined.exe"))),
              namesOf(readZipDirectory(readFile(dir / "archive.bin"))));
    ASSERT_EQ(runMksfx("archive.bin one/tree/readme.txt -o packed.exe --stub stub.exe", dir.path()).status, 0);
    EXPECT_EQ(namesOf(readZipDirectory(readFile(dir / "packed.exe"))), (std::vector<std::string>{"archive.bin", "readme.txt"}));
}

TEST(FolderInput, DosTimesInLocalTimeAndSourceDateEpoch) {
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    writeText(dir / "t/new.txt", "new");
    writeText(dir / "t/odd.txt", "odd");
    writeText(dir / "t/old.txt", "old");
    ASSERT_EQ(run("touch -d '2019-06-04 05:06:08 UTC' t/new.txt && touch -d '2019-06-04 05:06:09 UTC' t/odd.txt && "
                  "touch -d '1975-01-01 12:00 UTC' t/old.txt", dir.path()).status, 0);
    auto dos = [](int y, int mo, int d, int h, int mi, int s) {
        return std::make_pair(uint16_t(h << 11 | mi << 5 | s / 2), uint16_t((y - 1980) << 9 | mo << 5 | d));
    };
    auto timesOf = [&](const std::string& env) {
        EXPECT_EQ(run(env + " " + shellQuote(MKSFX_PATH) + " t -o out.exe --stub stub.exe", dir.path()).status, 0);
        std::vector<std::pair<uint16_t, uint16_t>> times;
        for (const CentralEntry& e : readZipDirectory(readFile(dir / "out.exe"))) times.emplace_back(e.modTime, e.modDate);
        return times;
    };
    // new, odd (rounded up to the next even second, like zip), old (held at 1980-01-01).
    EXPECT_EQ(timesOf("TZ=UTC"), (std::vector<std::pair<uint16_t, uint16_t>>{
                                     dos(2019, 6, 4, 5, 6, 8), dos(2019, 6, 4, 5, 6, 10), dos(1980, 1, 1, 0, 0, 0)}));
    EXPECT_EQ(timesOf("TZ=Asia/Tokyo"), (std::vector<std::pair<uint16_t, uint16_t>>{
                                            dos(2019, 6, 4, 14, 6, 8), dos(2019, 6, 4, 14, 6, 10), dos(1980, 1, 1, 0, 0, 0)}));
    // SOURCE_DATE_EPOCH caps the times: 2000-01-01 00:00:00 UTC.
    EXPECT_EQ(timesOf("TZ=UTC SOURCE_DATE_EPOCH=946684800"),
              (std::vector<std::pair<uint16_t, uint16_t>>{dos(2000, 1, 1, 0, 0, 0), dos(2000, 1, 1, 0, 0, 0), dos(1980, 1, 1, 0, 0, 0)}));
    CommandResult bad = run("SOURCE_DATE_EPOCH=yesterday " + shellQuote(MKSFX_PATH) + " t -o out.exe --stub stub.exe", dir.path());
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "mksfx: SOURCE_DATE_EPOCH: 'yesterday' is not a number of seconds since 1970\n");
}

struct TreeRefusal {
    const char* name;
    const char* make;     // shell commands run in an empty folder; the input is "in"
    const char* subject;  // the message starts "mksfx: SUBJECT: "
    const char* reason;   // and contains this
};

void PrintTo(const TreeRefusal& refusal, std::ostream* out) { *out << refusal.name; }

const TreeRefusal kTreeRefusals[] = {
    {"missing_input", ":", "in", "no such file or folder"},
    {"link_leads_outside", "mkdir in && echo secret > outside.txt && ln -s ../outside.txt in/link", "in/link",
     "symbolic link leads outside in"},
    {"link_to_absolute_outside", "mkdir in && ln -s /etc in/etc", "in/etc", "symbolic link leads outside in (to /etc)"},
    {"link_in_a_circle", "mkdir -p in/a && ln -s .. in/a/up", "in/a/up", "leads back to a folder that holds it"},
    {"link_to_nothing", "mkdir in && ln -s missing in/dangling", "in/dangling", "symbolic link that leads nowhere"},
    {"named_pipe", "mkdir in && mkfifo in/pipe", "in/pipe", "a named pipe; only files and folders can be packed"},
    {"socket", "mkdir in && python3 -c \"import socket; socket.socket(socket.AF_UNIX).bind('in/sock')\"", "in/sock",
     "a socket; only files and folders"},
    {"name_with_colon", "mkdir in && echo x > 'in/a:b.txt'", "in/a:b.txt", "the self-extractor refuses names with ':'"},
    {"name_of_a_device", "mkdir in && echo x > in/aux.h", "in/aux.h", "device name"},
    {"name_with_backslash", "mkdir in && echo x > 'in/a\\b.txt'", "in/a\\b.txt", "reads '\\' in a name as a folder separator"},
    {"name_with_question_mark", "mkdir in && echo x > 'in/why?.txt'", "in/why?.txt", "Windows does not allow '?'"},
    {"name_ends_in_a_dot", "mkdir -p in/notes. && echo x > in/notes./a.txt", "in/notes./a.txt",
     "drops the dot or space at the end of 'notes.'"},
    {"name_not_utf8", "mkdir in && echo x > \"in/$(printf 'caf\\351')\"", "in/caf\xE9", "not valid UTF-8"},
    {"name_over_200_bytes", "mkdir -p in/$(printf 'd%.0s' $(seq 100)) && echo x > in/$(printf 'd%.0s' $(seq 100))/$(printf 'f%.0s' $(seq 97))",
     "in/dddd", "the name is 201 bytes, longer than 200"},
    {"names_differ_only_in_case", "mkdir in && echo a > in/Readme && echo b > in/README", "in/Readme",
     "differs only in case from in/README"},
    {"same_name_twice", "mkdir -p in two/in && echo a > in/x && echo c > two/in/x", "two/in/x",
     "its name 'in/x' is given twice (also by in/x)"},
    {"nothing_to_pack", "mkdir in", "in/.", "nothing to pack"},
    {"output_inside_the_input", "mkdir in && echo x > in/a.txt", "in/out.exe", "lies inside the input folder in"},
};

class TreeRefusalTest : public testing::TestWithParam<TreeRefusal> {};

TEST_P(TreeRefusalTest, OneLineNamingThePathAndTheReason) {
    const TreeRefusal& c = GetParam();
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    ASSERT_EQ(run(c.make, dir.path()).status, 0) << "making the input failed";
    std::string inputs = std::string(c.name) == "same_name_twice" ? "in two/in" : std::string(c.subject) == "in/." ? "in/." : "in";
    std::string output = std::string(c.name) == "output_inside_the_input" ? "in/out.exe" : "out.exe";
    CommandResult r = runMksfx(inputs + " -o " + output + " --stub stub.exe", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    std::string prefix = std::string("mksfx: ") + c.subject;
    EXPECT_EQ(r.err.compare(0, prefix.size(), prefix), 0) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fileExists(dir / output));
    EXPECT_EQ(run("ls -a | grep -c mksfx", dir.path()).out, "0\n") << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Trees, TreeRefusalTest, testing::ValuesIn(kTreeRefusals),
                         [](const testing::TestParamInfo<TreeRefusal>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The progress line: only for inputs over 100 MB, only on a terminal (script(1) gives mksfx one),
// never with --quiet; counting up to 100 % and ending its line; packing a folder, or writing a
// large archive joined as it is.
TEST(FolderInput, ProgressLineOnATerminalForLargeInputs) {
    if (!haveTool("script")) GTEST_SKIP() << "script (util-linux) is needed for a terminal";
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    ASSERT_EQ(run("mkdir big && truncate -s 120M big/zeros.bin && echo small > small.txt", dir.path()).status, 0);
    auto onTerminal = [&](const std::string& arguments) {
        return run("script -qec " + shellQuote(shellQuote(MKSFX_PATH) + " " + arguments + " --stub stub.exe") + " /dev/null",
                   dir.path());
    };
    CommandResult shown = onTerminal("big -o 1.exe");
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.out.find("\rmksfx: packing "), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("\rmksfx: packing 100% (125 of 125 MB)\r\n"), std::string::npos) << shown.out;
    EXPECT_EQ(onTerminal("big -o 2.exe --quiet").out, "");
    // A large ZIP joined as it is: the line counts the writing.
    ASSERT_EQ(run("zip -q -0 big.zip big/zeros.bin", dir.path()).status, 0);
    CommandResult joined = onTerminal("big.zip -o 5.exe");
    EXPECT_NE(joined.out.find("\rmksfx: writing 100% (125 of 125 MB)\r\n"), std::string::npos) << joined.out;
    EXPECT_EQ(onTerminal("small.txt -o 3.exe").out, "") << "under 100 MB";
    CommandResult piped = runMksfx("big -o 4.exe --stub stub.exe", dir.path());
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "") << "not a terminal";
}

}  // namespace
