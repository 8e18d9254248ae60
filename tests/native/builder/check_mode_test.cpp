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

}  // namespace
