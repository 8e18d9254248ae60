// Everything the stub could not extract is refused by the mksfx binary with one line naming the
// file and the reason, exit status 1, nothing on stdout and no output file. One table of cases,
// each input made by a real tool (or by patching a real tool's archive) in front of the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "fake_stub.h"
#include "test_support.h"

namespace {

struct Refusal {
    const char* name;
    const char* tool;     // needed to make the input
    const char* make;     // shell commands run in a folder holding the fixture tree in tree/; write in.zip
    const char* options;  // beyond "in.zip -o out.exe --stub stub.exe"
    const char* subject;  // the message starts "mksfx: SUBJECT: "
    const char* reason;   // and contains this
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

const char* const kTreeZip = "(cd tree && zip -q -r ../in.zip .)";

// An archive with one entry of the given Python name (and data), made by Python's zipfile, which
// writes any name as it is given.
#define ZIPFILE_ENTRY(name, data) \
    "python3 -c \"import zipfile; zipfile.ZipFile('in.zip', 'w').writestr(zipfile.ZipInfo(" name "), " data ")\""

const Refusal kRefusals[] = {
    {"not_a_zip", "sh", "echo 'just text' > in.zip", "", "in.zip", "not a ZIP archive"},
    {"empty_file", "sh", ": > in.zip", "", "in.zip", "not a ZIP archive"},
    // ZIP64 values marked in a header with no ZIP64 field to hold them.
    {"zip64_mark_without_field", "python3",
     "python3 -c \"import zipfile; zipfile.ZipFile('in.zip', 'w').writestr('a.txt', b'hello')\" && "
     "python3 -c \"d = bytearray(open('in.zip', 'rb').read()); i = d.find(b'PK\\x01\\x02'); "
     "d[i + 42:i + 46] = b'\\xff' * 4; open('in.zip', 'wb').write(d)\"",
     "", "in.zip", "marks a ZIP64 value without a ZIP64 field"},
    {"zip64_end_marks_without_record", "python3",
     "python3 -c \"import zipfile; zipfile.ZipFile('in.zip', 'w').writestr('a.txt', b'hello')\" && "
     "python3 -c \"d = bytearray(open('in.zip', 'rb').read()); i = d.find(b'PK\\x05\\x06'); "
     "d[i + 8:i + 12] = b'\\xff' * 4; open('in.zip', 'wb').write(d)\"",
     "", "in.zip", "no ZIP64 end record"},
    {"name_of_201_bytes", "python3",
     "python3 -c \"import zipfile; zipfile.ZipFile('in.zip', 'w').writestr('n' * 201, b'x')\"", "", "in.zip",
     "201 bytes, longer than 200"},
    {"bzip2_method_12", "python3",
     "python3 -c \"import zipfile; zipfile.ZipFile('in.zip', 'w', zipfile.ZIP_BZIP2).writestr('a.txt', b'hello' * 100)\"",
     "", "in.zip", "compression method 12"},
    {"lzma_method_14_by_7z", "7z", "7z a -tzip -mm=LZMA -bd in.zip tree/readme.txt >/dev/null", "", "in.zip",
     "compression method 14"},
    {"part_of_a_split_archive", "zip",
     "cd tree && zip -q -r -s 64k ../in.zip . && cd .. && test -f in.z01", "", "in.zip", "several disks"},
    {"local_name_differs", "python3",
     "python3 -c \"import zipfile; zipfile.ZipFile('in.zip', 'w').writestr('alpha.txt', b'x')\" && "
     "python3 -c \"d = bytearray(open('in.zip', 'rb').read()); d[30] = ord('b'); open('in.zip', 'wb').write(d)\"",
     "", "in.zip", "local header names it"},
    {"cut_short", "zip",
     "(cd tree && zip -q -r ../full.zip .) && head -c 30000 full.zip > in.zip && "
     "tail -c 2000 full.zip >> in.zip", "", "in.zip", "damaged"},
    {"strong_encryption_flag", "python3",
     "python3 -c \"import zipfile; zipfile.ZipFile('in.zip', 'w').writestr('a.txt', b'x' * 20)\" && "
     "python3 -c \"d = bytearray(open('in.zip', 'rb').read()); i = d.find(b'PK\\x01\\x02'); "
     "d[6] |= 0x41; d[i + 8] |= 0x41; open('in.zip', 'wb').write(d)\"",
     "", "in.zip", "strong encryption"},
    {"folder_of_261", "zip", kTreeZip, "--folder $(printf 'f%.0s' $(seq 261))", "--folder", "261 bytes"},
    {"message_of_514", "zip", kTreeZip, "--message $(printf 'm%.0s' $(seq 514))", "--message", "514 bytes"},
    {"caption_of_65", "zip", kTreeZip, "--caption $(printf 'c%.0s' $(seq 65))", "--caption", "65 bytes"},
    {"info_of_512", "zip", kTreeZip, "--info $(printf 'i%.0s' $(seq 512))", "--info", "512 bytes"},
    {"block_over_1256", "zip", kTreeZip,
     "--folder $(printf 'f%.0s' $(seq 260)) --message $(printf 'm%.0s' $(seq 513)) --caption $(printf 'c%.0s' $(seq 64)) "
     "--info $(printf 'i%.0s' $(seq 415))",
     "--folder, --message, --caption, --info", "1257 bytes"},
    {"output_is_the_input", "zip", kTreeZip, "-o ./in.zip", "./in.zip", "overwrite the input"},
    // Entries the stub refuses at run time are refused at build time, with the entry's name and
    // the reason; the unsafe names by the stub's own rule (IsSafeEntryName).
    {"name_climbs_out", "python3", ZIPFILE_ENTRY("'docs/../../evil.txt'", "b'x'"), "", "in.zip",
     "'docs/../../evil.txt': the self-extractor refuses names with a component of dots only"},
    {"name_of_dots_and_spaces", "python3", ZIPFILE_ENTRY("'a/.. /b.txt'", "b'x'"), "", "in.zip", "component of dots only"},
    {"name_with_drive", "python3", ZIPFILE_ENTRY("'C:/evil.txt'", "b'x'"), "", "in.zip", "'C:/evil.txt': the self-extractor refuses names with ':'"},
    {"name_with_stream", "python3", ZIPFILE_ENTRY("'a.txt:hidden'", "b'x'"), "", "in.zip", "refuses names with ':'"},
    {"name_of_a_network_path", "python3", ZIPFILE_ENTRY("'//server/share/x'", "b'x'"), "", "in.zip", "root or a network path"},
    {"name_of_a_device", "python3", ZIPFILE_ENTRY("'docs/nul.txt'", "b'x'"), "", "in.zip", "'docs/nul.txt': the self-extractor refuses"},
    // A name stored in a code page (no UTF-8 mark) with Windows-1252's superscript one: COM¹.
    {"name_of_a_code_page_device", "python3",
     ZIPFILE_ENTRY("'COMx.txt'", "b'x'") " && python3 -c \"d = open('in.zip', 'rb').read(); "
     "open('in.zip', 'wb').write(d.replace(b'COMx', b'COM\\xb9'))\"",
     "", "in.zip", "a device name"},
    {"name_with_control_byte", "python3", ZIPFILE_ENTRY("'a\\x01b.txt'", "b'x'"), "", "in.zip", "'a?b.txt': the self-extractor refuses names with control characters"},
    {"name_windows_cannot_create", "python3", ZIPFILE_ENTRY("'what?.txt'", "b'x'"), "", "in.zip", "Windows does not allow '?'"},
    {"empty_name", "python3", ZIPFILE_ENTRY("''", "b'x'"), "", "in.zip", "an entry has an empty name"},
    // Names marked UTF-8 (bit 11, which zipfile sets on names outside ASCII) are decided as the
    // stub decides them: on their characters, look-alikes of '/' and invalid UTF-8 included.
    {"name_with_fullwidth_solidus", "python3", ZIPFILE_ENTRY("'..\\uff0fevil.txt'", "b'x'"), "", "in.zip",
     "look-alike"},
    {"name_of_overlong_utf8", "python3",
     ZIPFILE_ENTRY("'x\\u00e9.txt'", "b'x'") " && python3 -c \"d = open('in.zip', 'rb').read(); "
     "open('in.zip', 'wb').write(d.replace(b'x\\xc3\\xa9', b'x\\xc0\\xaf'))\"",
     "", "in.zip", "not strict UTF-8"},
    {"folder_entry_with_data", "python3", ZIPFILE_ENTRY("'dir/'", "b'data'"), "", "in.zip",
     "'dir/': a folder entry that holds 4 bytes of data"},
    // Flag bit 0 set on a stored entry of 5 bytes: too short for the 12-byte encryption header.
    {"encrypted_shorter_than_its_header", "python3",
     "python3 -c \"import zipfile; zipfile.ZipFile('in.zip', 'w').writestr('a.txt', b'12345')\" && "
     "python3 -c \"d = bytearray(open('in.zip', 'rb').read()); i = d.find(b'PK\\x01\\x02'); "
     "d[6] |= 1; d[i + 8] |= 1; open('in.zip', 'wb').write(d)\"",
     "", "in.zip", "'a.txt': encrypted, but shorter than its encryption header"},
};

class RefusalTest : public testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, OneLineNamingFileAndReason) {
    const Refusal& c = GetParam();
    if (!haveTool(c.tool)) GTEST_SKIP() << c.tool << " is not installed";
    ScratchDir dir;
    makeFixtureTree(dir / "tree");
    writeFile(dir / "stub.exe", makeFakeStub());
    ASSERT_EQ(run(c.make, dir.path()).status, 0) << "making the input failed";
    Bytes inputBefore = readFile(dir / "in.zip");

    // A later -o wins over none: the option list may carry its own -o (then out.exe is not named).
    std::string output = std::string(c.options).find("-o ") == 0 ? "" : " -o out.exe";
    CommandResult r = runMksfx("in.zip" + output + " --stub stub.exe " + c.options, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    std::string prefix = std::string("mksfx: ") + c.subject + ": ";
    EXPECT_EQ(r.err.compare(0, prefix.size(), prefix), 0) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fileExists(dir / "out.exe"));
    EXPECT_EQ(readFile(dir / "in.zip"), inputBefore);
}

INSTANTIATE_TEST_SUITE_P(Inputs, RefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// The limits themselves are accepted: a name of exactly 200 bytes, every text at its longest
// while the whole block stays within 1256 bytes.
TEST(Limits, LongestAcceptedValues) {
    if (!haveTool("python3")) GTEST_SKIP();
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    ASSERT_EQ(run("python3 -c \"import zipfile; zipfile.ZipFile('in.zip', 'w').writestr('n' * 200, b'x')\"", dir.path()).status, 0);
    CommandResult r = runMksfx(
        "in.zip -o out.exe --stub stub.exe --folder $(printf 'f%.0s' $(seq 260)) --message $(printf 'm%.0s' $(seq 513)) "
        "--caption $(printf 'c%.0s' $(seq 64)) --info $(printf 'i%.0s' $(seq 414))",
        dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(run("unzip -tq out.exe", dir.path()).status, 0);
}

// Stubs mksfx cannot use, refused with the stub's name.
TEST(Limits, UnusableStubs) {
    struct Case {
        const char* name;
        FakeStubShape shape;
        const char* reason;
    };
    FakeStubShape twice, none, full, signedStub, finished;
    twice.magicCount = 2;
    none.magicCount = 0;
    full.tableFull = true;
    signedStub.signedImage = true;
    finished.completeMarker = 0xFFFF;
    const Case cases[] = {
        {"magic twice", twice, "more than once"},
        {"no magic", none, "no header record"},
        {"table full", full, "no room for one more section header"},
        {"signed", signedStub, "signed"},
        {"finished", finished, "already filled in"},
    };
    ScratchDir dir;
    makeFixtureTree(dir / "tree");
    ASSERT_EQ(run(kTreeZip, dir.path()).status, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir / "stub.exe", makeFakeStub(c.shape));
        CommandResult r = runMksfx("in.zip -o out.exe --stub stub.exe", dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("mksfx: stub.exe: not a usable stub: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_FALSE(fileExists(dir / "out.exe"));
    }
    // A finished self-extractor cannot serve as a stub either: it already has the section.
    writeFile(dir / "stub.exe", makeFakeStub());
    ASSERT_EQ(runMksfx("in.zip -o first.exe --stub stub.exe", dir.path()).status, 0);
    CommandResult again = runMksfx("in.zip -o out.exe --stub first.exe", dir.path());
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("_brovik_"), std::string::npos) << again.err;
}

}  // namespace
