// mksfx --check: a self-extractor made by mksfx is read back and every check reported; one table
// of files, each made by mksfx and then left alone or damaged in one place, with the exit status
// and the one line on standard error that the damage must give.
#include <gtest/gtest.h>

#include <algorithm>

#include "fake_stub.h"
#include "sfx_reader.h"
#include "test_support.h"

namespace {

// The data of the entry called name: the local header is found through the central directory.
size_t dataOf(const Bytes& file, const std::string& name) {
    for (const CentralEntry& e : readZipDirectory(file))
        if (e.name == name) return e.localOffset + 30 + le16(file, e.localOffset + 26) + le16(file, e.localOffset + 28);
    throw std::runtime_error("no entry " + name);
}

struct CheckCase {
    const char* name;
    const char* options;  // for making the file from tree/ (plus --stub stub.exe -o out.exe)
    // Where one byte is flipped, or none: "entry" (in readme.txt's data), "section" (the section
    // table), "dos" (the DOS header, outside the default self-check); "magic": a second copy of the
    // header record's magic at the end of the stub's data, after the record and before the archive
    const char* damage;
    const char* checkOptions;
    int status;
    const char* says;  // on stdout
    const char* err;   // the start of standard error ("" = empty)
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

const CheckCase kCases[] = {
    {"packed_file_holds", "", "", "", 0, "result: every check holds", ""},
    {"damaged_entry_data", "", "entry", "", 1, "'tree/readme.txt': FAILS", "mksfx: out.exe: 'tree/readme.txt': "},
    {"damaged_section_table", "", "section", "", 1, "self-check CRC", "mksfx: out.exe: self-check CRC 0x"},
    {"signing_changes_only_headers", "", "dos", "", 0, "from the section table", ""},
    {"whole_image_catches_the_headers", "--whole-image-crc", "dos", "", 1, "whole stub", "mksfx: out.exe: self-check CRC"},
    {"no_crc_is_reported", "--no-crc", "dos", "", 0, "self-check: none", ""},
    {"magic_twice_before_the_archive", "--no-crc", "magic", "", 1, "its magic occurs again at 0x000005f8",
     "mksfx: out.exe: header record at 0x"},
    {"encrypted_without_password", "--password-file pw.txt --quiet", "", "", 1, "encrypted; not checked",
     "mksfx: out.exe: 'tree/data/empty.txt': encrypted; not checked"},
    {"encrypted_with_password", "--password-file pw.txt --quiet", "", "--password-file pw.txt", 0, "every check holds", ""},
    {"encrypted_wrong_password", "--password-file pw.txt --quiet", "", "--password-file wrong.txt", 1, "FAILS",
     "mksfx: out.exe: 'tree/data/empty.txt': "},
};

class CheckModeTest : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckModeTest, ReportsEveryCheckAndFailsOnAnyFault) {
    const CheckCase& c = GetParam();
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    makeFixtureTree(dir / "tree");
    writeText(dir / "pw.txt", "open sesame\n");
    writeText(dir / "wrong.txt", "open barley\n");
    CommandResult made = runMksfx("tree --stub stub.exe -o out.exe --info 'made for --check' " + std::string(c.options), dir.path());
    ASSERT_EQ(made.status, 0) << made.err;
    Bytes file = readFile(dir / "out.exe");
    std::string damage = c.damage;
    if (damage == "entry") file[dataOf(file, "tree/readme.txt") + 100] ^= 0x10;
    if (damage == "section") file[sectionTableAt(file) + 2] ^= 0x20;
    if (damage == "dos") file[0x30] ^= 0x20;  // a reserved field of the DOS header: Authenticode's kind of change
    if (damage == "magic") std::copy_n(file.begin() + readHeaderRecord(file).at, 8, file.begin() + 0x5F8);
    writeFile(dir / "out.exe", file);

    CommandResult r = runMksfx("--check out.exe " + std::string(c.checkOptions), dir.path());
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("info: \"made for --check\""), std::string::npos) << r.out;
    size_t row = r.out.find("'tree/readme.txt'\n");
    ASSERT_NE(row, std::string::npos) << r.out;
    size_t rowStart = r.out.rfind('\n', row) + 1;
    EXPECT_EQ(r.out.compare(rowStart, 12, "    deflated"), 0) << r.out.substr(rowStart, row - rowStart);
    if (*c.err == 0)
        EXPECT_EQ(r.err, "");
    else
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    for (size_t at = 0, next; at < r.err.size(); at = next + 1) {  // every error line names the program and the file
        next = r.err.find('\n', at);
        EXPECT_EQ(r.err.compare(at, 14, "mksfx: out.exe"), 0) << r.err;
    }
    // --quiet: the same verdict and faults, no report.
    CommandResult quiet = runMksfx("--check out.exe --quiet " + std::string(c.checkOptions), dir.path());
    EXPECT_EQ(quiet.status, c.status);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, r.err);
}

INSTANTIATE_TEST_SUITE_P(Files, CheckModeTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// A ZIP input joined as it is reads back too, and files that are no self-extractor of ours are
// refused with one line.
TEST(CheckMode, JoinedZipAndFilesThatAreNotSelfExtractors) {
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    makeFixtureTree(dir / "tree");
    ASSERT_EQ(run("cd tree && zip -q -r -X ../in.zip .", dir.path()).status, 0);
    ASSERT_EQ(runMksfx("in.zip --stub stub.exe -o joined.exe", dir.path()).status, 0);
    CommandResult joined = runMksfx("--check joined.exe", dir.path());
    EXPECT_EQ(joined.status, 0) << joined.out << joined.err;
    EXPECT_NE(joined.out.find("entries: 5"), std::string::npos) << joined.out;

    struct Case {
        const char* file;
        const char* err;
    } cases[] = {
        {"in.zip", "mksfx: in.zip: not a self-extractor: no DOS header\n"},
        {"stub.exe", "mksfx: stub.exe: an incomplete self-extractor: its header record was never filled in\n"},
        {"missing.exe", "mksfx: missing.exe: cannot open for reading\n"},
    };
    for (const Case& c : cases) {
        CommandResult r = runMksfx(std::string("--check ") + c.file, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// A spanned set is checked from the disk folders mksfx wrote, named by disk 1's file: every
// entry decoded across the disks. Damage on the last disk fails the entry it hits (or the walk),
// a disk without its file is named, and a file outside disk1 is refused with the reason.
TEST(CheckMode, SpannedSetFromItsDiskFolders) {
    for (bool exe : {false, true}) {
        SCOPED_TRACE(exe ? "--span-exe" : "setup.ZIP files");
        ScratchDir dir;
        writeFile(dir / "stub.exe", makeFakeStub());
        makeFixtureTree(dir / "tree");
        writeFile(dir / "tree/data/more.bin", noise(150000, 9));
        CommandResult made = runMksfx(std::string("tree --stub stub.exe -o setup.exe --quiet --span 40k --disks set") +
                                          (exe ? " --span-exe" : ""), dir.path());
        ASSERT_EQ(made.status, 0) << made.err;
        int disks = 0;
        while (fileExists(dir / ("set/disk" + std::to_string(disks + 1) + "/label"))) disks++;
        ASSERT_GE(disks, 4);
        const std::string last = "set/disk" + std::to_string(disks) + (exe ? "/setup.EXE" : "/setup.ZIP");

        CommandResult r = runMksfx("--check set/disk1/setup.EXE", dir.path());
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("disks: " + std::to_string(disks) + "\n"), std::string::npos) << r.out;
        // The same entries as the tree made into one file.
        ASSERT_EQ(runMksfx("tree --stub stub.exe -o one.exe --quiet", dir.path()).status, 0);
        std::string single = runMksfx("--check one.exe", dir.path()).out;
        size_t count = single.find("entries: ");
        ASSERT_NE(count, std::string::npos) << single;
        EXPECT_NE(r.out.find(single.substr(count, single.find('\n', count) - count + 1)), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("'tree/data/more.bin'\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("result: every check holds"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");

        // The data of noise.bin and more.bin (noise, stored) fills the middle disks: a byte flipped
        // there fails the entry it hits.
        Bytes middle = readFile(dir / ("set/disk" + std::to_string(disks / 2 + 1) + (exe ? "/setup.EXE" : "/setup.ZIP")));
        Bytes damaged = middle;
        damaged[damaged.size() / 2] ^= 0x01;
        writeFile(dir / ("set/disk" + std::to_string(disks / 2 + 1) + (exe ? "/setup.EXE" : "/setup.ZIP")), damaged);
        CommandResult bad = runMksfx("--check set/disk1/setup.EXE", dir.path());
        EXPECT_EQ(bad.status, 1) << bad.out;
        EXPECT_EQ(bad.err.rfind("mksfx: set/disk1/setup.EXE: 'tree/data/", 0), 0u) << bad.err;
        writeFile(dir / ("set/disk" + std::to_string(disks / 2 + 1) + (exe ? "/setup.EXE" : "/setup.ZIP")), middle);

        std::remove((dir / last).c_str());
        CommandResult missing = runMksfx("--check set/disk1/setup.EXE", dir.path());
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(missing.err, "mksfx: set/disk1/setup.EXE: spanned set: disk " + std::to_string(disks) + " has no " +
                                   (exe ? "setup.EXE" : "setup.ZIP") + "\n");

        ASSERT_EQ(run("cp set/disk1/setup.EXE elsewhere.exe", dir.path()).status, 0);
        CommandResult outside = runMksfx("--check elsewhere.exe", dir.path());
        EXPECT_EQ(outside.status, 1);
        EXPECT_NE(outside.err.find("this file does not lie in disk1"), std::string::npos) << outside.err;
    }
}

}  // namespace
