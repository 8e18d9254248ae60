// A ZIP made on Linux by Info-ZIP zip (UTF-8 names without flag bit 11, without a Unicode Path
// field, made by Unix) joined by mksfx: the names that are UTF-8 get bit 11, one line says how
// many, and the stub's own decision on the written local headers (DecideEntryName) then gives
// the real names; --names-as-stored keeps the bytes unmarked; other hosts' names and names that
// are not UTF-8 stay as they are; a name that is unsafe once read as UTF-8 is refused.
#include <gtest/gtest.h>

#include <map>

#include "builder/common/crc32.h"
#include "fake_stub.h"
#include "format/entry_name.h"
#include "format/zip_format.h"
#include "sfx_reader.h"
#include "test_support.h"

namespace {

// The stub's decision on every local header of the file, by name: the result and, for a UTF-8
// name, its decoded characters.
struct Decision {
    EntryNameResult result;
    std::u16string wide;
};

std::map<std::string, Decision> stubDecisions(const Bytes& file) {
    std::map<std::string, Decision> out;
    for (const CentralEntry& c : readZipDirectory(file)) {
        size_t at = c.localOffset;
        uint16_t flags = le16(file, at + 6), nameLength = le16(file, at + 26), extraLength = le16(file, at + 28);
        std::string name(file.begin() + long(at + 30), file.begin() + long(at + 30 + nameLength));
        Bytes extra(file.begin() + long(at + 30 + nameLength), file.begin() + long(at + 30 + nameLength + extraLength));
        const StoredEntryName stored = {flags, name.c_str(), uint32_t(name.size()), extra.data(), uint32_t(extra.size()),
                                        crc32Update(0, reinterpret_cast<const uint8_t*>(name.data()), name.size())};
        DecidedEntryName decided;
        Decision d{DecideEntryName(stored, &decided), {}};
        d.wide.assign(decided.wide, decided.wide + decided.units);
        out[name] = d;
    }
    return out;
}

const char* const kCafe = "caf\xC3\xA9.txt";            // café.txt
const char* const kFolder = "na\xC3\xAFve/";             // naïve/
const char* const kInFolder = "na\xC3\xAFve/\xC3\xBC.txt";  // naïve/ü.txt

struct UnixNameCase {
    const char* name;
    const char* options;     // for mksfx
    int madeByHost;          // written into every central header's "made by" (-1: as zip wrote it)
    bool marked;             // the UTF-8 names come out as their real names
    const char* err;         // standard error, exactly
};

void PrintTo(const UnixNameCase& c, std::ostream* out) { *out << c.name; }

const UnixNameCase kCases[] = {
    {"made_on_unix_marked", "", -1, true,
     "mksfx: in.zip: 3 names made on Unix marked as UTF-8 (flag bit 11); --names-as-stored keeps them as stored\n"},
    {"quiet_marks_without_a_word", "--quiet", -1, true, ""},
    {"names_as_stored_keeps_the_bytes", "--names-as-stored", -1, false, ""},
    {"made_on_windows_stays", "", 11, false, ""},
    {"made_on_fat_stays", "", 0, false, ""},
};

class UnixNamesTest : public testing::TestWithParam<UnixNameCase> {};

TEST_P(UnixNamesTest, InfoZipArchive) {
    const UnixNameCase& c = GetParam();
    if (!haveTool("zip")) GTEST_SKIP() << "Info-ZIP zip is not installed";
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    writeText(dir / (std::string("tree/") + kCafe), "coffee\n");
    writeText(dir / (std::string("tree/") + kInFolder), "in a folder\n");
    writeText(dir / "tree/plain.txt", "ascii\n");
    writeText(dir / "tree/latin1_caf\xE9.txt", "not UTF-8\n");
    // LC_ALL=C: zip then certainly stores the bytes as they are, unmarked.
    ASSERT_EQ(run("LC_ALL=C zip -q -r -X ../in.zip .", dir / "tree").status, 0);
    Bytes zip = readFile(dir / "in.zip");
    for (const CentralEntry& e : readZipDirectory(zip)) ASSERT_EQ(e.flags & FLAG_UTF8_NAME, 0) << e.name;
    if (c.madeByHost >= 0) {
        EndView end;
        readZipDirectory(zip, &end);
        for (size_t at = end.directoryOffset; at + 46 <= zip.size() && le32(zip, at) == SIG_CENTRAL_HEADER;
             at += 46 + le16(zip, at + 28) + le16(zip, at + 30) + le16(zip, at + 32))
            zip[at + 5] = uint8_t(c.madeByHost);
        writeFile(dir / "in.zip", zip);
    }

    CommandResult r = runMksfx("in.zip --stub stub.exe -o out.exe " + std::string(c.options), dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);

    std::map<std::string, Decision> decided = stubDecisions(readFile(dir / "out.exe"));
    ASSERT_EQ(decided.size(), 5u);
    const std::map<std::string, std::u16string> real = {{kCafe, u"caf\u00E9.txt"}, {kFolder, u"na\u00EFve/"},
                                                        {kInFolder, u"na\u00EFve/\u00FC.txt"}};
    for (const auto& [name, wide] : real) {
        SCOPED_TRACE(name);
        EXPECT_EQ(decided[name].result, c.marked ? ENTRY_NAME_UNICODE : ENTRY_NAME_STORED);
        if (c.marked) EXPECT_TRUE(decided[name].wide == wide);
    }
    EXPECT_EQ(decided["plain.txt"].result, ENTRY_NAME_STORED);
    EXPECT_EQ(decided["latin1_caf\xE9.txt"].result, ENTRY_NAME_STORED) << "not UTF-8: left as stored";
}

INSTANTIATE_TEST_SUITE_P(Cases, UnixNamesTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<UnixNameCase>& info) { return std::string(info.param.name); });

// A name that is safe as bytes but not once read as UTF-8 ("..", then U+2215, a look-alike of
// '/'): marking it would make the stub refuse it, so mksfx refuses it, naming the way out.
TEST(UnixNames, NameUnsafeAsUtf8IsRefused) {
    if (!haveTool("zip")) GTEST_SKIP() << "Info-ZIP zip is not installed";
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    writeText(dir / "tree/..\xE2\x88\x95" "escaped.txt", "slash\n");
    ASSERT_EQ(run("LC_ALL=C zip -q -r -X ../in.zip .", dir / "tree").status, 0);
    CommandResult r = runMksfx("in.zip --stub stub.exe -o out.exe", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("mksfx: in.zip: '..\xE2\x88\x95" "escaped.txt': read as UTF-8, the self-extractor refuses names with a "
                          "look-alike",
                          0),
              0u)
        << r.err;
    EXPECT_NE(r.err.find("--names-as-stored"), std::string::npos) << r.err;
    EXPECT_FALSE(fileExists(dir / "out.exe"));
    CommandResult kept = runMksfx("in.zip --stub stub.exe -o out.exe --names-as-stored", dir.path());
    EXPECT_EQ(kept.status, 0) << kept.err;
}

}  // namespace
