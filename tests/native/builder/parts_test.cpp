// Self-extractors in parts beside each other (--parts): the names of the parts, their sizes and
// part headers, the build identifier in the header record, the stub's walk over the parts, the
// --check of a whole set and of a set with a part of another build, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "format/part_file.h"
#include "format/sfx_header.h"
#include "fake_stub.h"
#include "sfx_reader.h"
#include "spanned_walk.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

TEST(PartFileName, ReplacesTheExtensionOfTheLastComponent) {
    struct Case {
        const char* self;
        unsigned part;
        const char* name;
    } cases[] = {
        {"C:\\out\\setup.exe", 2, "C:\\out\\setup.z02"},
        {"C:\\out\\SETUP.EXE", 13, "C:\\out\\SETUP.z13"},
        {"C:\\my.dir\\setup", 2, "C:\\my.dir\\setup.z02"},   // a '.' in a folder is no extension
        {"C:\\a\\b.c.exe", 99, "C:\\a\\b.c.z99"},
        {"setup.exe", 100, "setup.z100"},
        {"dist/app.exe", 999, "dist/app.z999"},
    };
    for (const Case& c : cases) {
        char name[64];
        PartFileName(name, c.self, uint16_t(c.part));
        EXPECT_STREQ(name, c.name) << c.self << " part " << c.part;
    }
}

struct PartsSet {
    Bytes exe;
    std::vector<Bytes> parts;  // [0] = the second part
};

PartsSet readSet(const std::string& folder, const std::string& exeName, const std::string& stem) {
    PartsSet set;
    set.exe = readFile(folder + "/" + exeName);
    for (unsigned part = 2;; ++part) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, ".z%02u", part);
        std::string path = folder + "/" + stem + suffix;
        if (!fileExists(path)) break;
        set.parts.push_back(readFile(path));
    }
    return set;
}

uint64_t buildIdOf(const Bytes& exe) {
    HeaderView h = readHeaderRecord(exe);
    return uint64_t(h.reserved32) | uint64_t(h.reserved36) << 32;
}

class PartsCommand : public testing::Test {
protected:
    void SetUp() override {
        stub = dir / "stub.exe";
        writeFile(stub, makeFakeStub());
        makeFixtureTree(dir / "tree");
        writeFile(dir / "tree/data/more.bin", noise(100000, 9));
        ASSERT_EQ(run("zip -q -r -X ../in.zip .", dir / "tree").status, 0);
    }
    CommandResult make(const std::string& arguments) {
        return runMksfx("in.zip --stub " + shellQuote(stub) + " " + arguments, dir.path());
    }
    ScratchDir dir;
    std::string stub;
};

TEST_F(PartsCommand, PartsBesideTheProgramWalkAsOneArchive) {
    const uint64_t size = 30000;
    CommandResult r = make("-o Setup.exe --info hi --parts " + std::to_string(size));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    PartsSet set = readSet(dir.path(), "Setup.exe", "Setup");
    ASSERT_GE(set.parts.size(), 2u) << "the fixture should need at least three parts";

    HeaderView h = readHeaderRecord(set.exe);
    EXPECT_EQ(h.flags, SFX_SPANNED | SFX_SPAN_EXE | SFX_PARTS | SFX_CRC_FROM_SECTIONS);
    EXPECT_EQ(h.endRecordOffset, 0u);
    EXPECT_EQ(h.stubCrc, crcWithFieldZeroed(set.exe, sectionTableAt(set.exe), h.archiveOffset, h.at))
        << "the self-check covers the build identifier";
    EXPECT_EQ(configStrings(set.exe, h), (std::vector<std::string>{"", "", "", "", "hi"}));
    const uint64_t id = buildIdOf(set.exe);
    EXPECT_NE(id, 0u);
    // The first part is a program: it ends on a file-alignment boundary, with its last section.
    EXPECT_EQ(set.exe.size() % 0x200, 0u);
    EXPECT_LE(set.exe.size(), size);
    PeView pe = readPeView(set.exe);
    EXPECT_EQ(uint64_t(pe.sections.back().rawPointer) + pe.sections.back().rawSize, set.exe.size());
    EXPECT_EQ(le32(set.exe, h.archiveOffset), 0x08074B50u) << "the spanning signature starts the archive";

    // Every further part: at most SIZE bytes, led by its part header; the archive bytes behind
    // the headers walk the way the stub walks disks.
    std::vector<Bytes> disks{set.exe};
    for (size_t i = 0; i < set.parts.size(); ++i) {
        const Bytes& part = set.parts[i];
        EXPECT_LE(part.size(), size) << "part " << i + 2;
        uint8_t header[PART_HEADER_SIZE];
        PartHeaderBytes(header, uint16_t(i + 2), uint32_t(id), uint32_t(id >> 32));
        ASSERT_GE(part.size(), size_t(PART_HEADER_SIZE));
        EXPECT_TRUE(std::equal(header, header + PART_HEADER_SIZE, part.begin())) << "part " << i + 2;
        EXPECT_EQ(std::string(part.begin(), part.begin() + 7), "BRVPART");
        EXPECT_EQ(le32(part, 8), i + 2);
        disks.emplace_back(part.begin() + PART_HEADER_SIZE, part.end());
    }
    WalkResult walk = walkSpannedSet(disks, h.archiveOffset);
    EXPECT_EQ(walk.failure, "");
    std::vector<WalkedEntry> expected = entriesOf(readFile(dir / "in.zip"));
    ASSERT_EQ(walk.entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(walk.entries[i].data == expected[i].data) << expected[i].name;

    CommandResult check = runMksfx("--check Setup.exe", dir.path());
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("parts: " + std::to_string(set.parts.size() + 1)), std::string::npos) << check.out;
}

TEST_F(PartsCommand, BuildIdentifierIsReproducibleAndTellsBuildsApart) {
    ASSERT_EQ(make("-o a.exe --parts=30000").status, 0);
    ASSERT_EQ(make("-o b.exe --parts=30000").status, 0);
    PartsSet a = readSet(dir.path(), "a.exe", "a"), b = readSet(dir.path(), "b.exe", "b");
    EXPECT_TRUE(a.exe == b.exe) << "the same inputs and options give the same bytes";
    ASSERT_EQ(a.parts.size(), b.parts.size());
    for (size_t i = 0; i < a.parts.size(); ++i) EXPECT_TRUE(a.parts[i] == b.parts[i]) << "part " << i + 2;

    // Another build of the same name: one byte of one file changed, another option, another size.
    const char* variants[] = {"--parts=30000 --caption other", "--parts=31000", "--parts=30000 CHANGED"};
    writeFile(dir / "tree/data/more.bin", noise(100000, 10));
    ASSERT_EQ(run("zip -q -r -X ../in2.zip .", dir / "tree").status, 0);
    for (const char* v : variants) {
        SCOPED_TRACE(v);
        std::string arguments = v;
        std::string input = "in.zip";
        if (arguments.find(" CHANGED") != std::string::npos) {
            arguments.erase(arguments.find(" CHANGED"));
            input = "in2.zip";
        }
        CommandResult r = runMksfx(input + " --stub " + shellQuote(stub) + " -o c.exe " + arguments, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(buildIdOf(readFile(dir / "c.exe")), buildIdOf(a.exe));
    }

    // --check reads the parts: a part of another build is named and fails the check, and so
    // does a missing part.
    fs::copy_file(dir / "c.z02", dir / "a.z02", fs::copy_options::overwrite_existing);
    CommandResult mixed = runMksfx("--check a.exe", dir.path());
    EXPECT_EQ(mixed.status, 1);
    EXPECT_NE((mixed.out + mixed.err).find("a.z02 is not part number 2 of this self-extractor"), std::string::npos)
        << mixed.out << mixed.err;
    fs::remove(dir / "b.z02");
    CommandResult missing = runMksfx("--check b.exe", dir.path());
    EXPECT_EQ(missing.status, 1) << missing.out;

    // A rebuild that needs fewer parts removes the parts of the earlier build behind its last;
    // a set that fits into the program alone checks as one part.
    ASSERT_GE(a.parts.size(), 2u);
    ASSERT_EQ(make("-o a.exe --parts=1m").status, 0);
    EXPECT_FALSE(fileExists(dir / "a.z02"));
    EXPECT_FALSE(fileExists(dir / "a.z03"));
    ASSERT_EQ(make("-o b.exe --parts=30000").status, 0);
    writeText(dir / "b.z03", "not a part");
    ASSERT_EQ(make("-o b.exe --parts=1m").status, 0);
    EXPECT_FALSE(fileExists(dir / "b.z02"));
    EXPECT_TRUE(fileExists(dir / "b.z03")) << "only files that start with a part header are removed";
    CommandResult single = runMksfx("--check a.exe", dir.path());
    EXPECT_EQ(single.status, 0) << single.out << single.err;
    EXPECT_NE(single.out.find("parts: 1"), std::string::npos) << single.out;
}

TEST_F(PartsCommand, Refusals) {
    struct Case {
        const char* arguments;
        int status;
        const char* error;
    } cases[] = {
        {"-o s.exe --parts=64k --span 64k --disks d", 2, "mksfx: --parts (files beside the program) and --span"},
        {"-o s.exe --parts=0", 2, "mksfx: --parts: the size must be between 1 byte and 4 GiB - 1"},
        {"-o s.exe --parts=4g", 2, "mksfx: --parts: the size must be between 1 byte and 4 GiB - 1"},
        {"-o s.exe --parts=12x", 2, "mksfx: --parts: '12x' is not a size"},
        {"-o s.exe --parts=2000", 1, "mksfx: --parts: parts of 2000 bytes leave no room for the archive"},
        {"-o s.exe --parts=200000 --span-exe", 2, "mksfx: --disks and --span-exe need --span SIZE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        CommandResult r = make(c.arguments);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << r.err;
        EXPECT_FALSE(fileExists(dir / "s.exe"));
        EXPECT_FALSE(fileExists(dir / "s.z02"));
    }
    // A set of more than 999 parts.
    ScratchDir big;
    writeFile(big / "tree/big.bin", noise(2100000, 3));
    writeFile(big / "stub.exe", makeFakeStub());
    ASSERT_EQ(run("zip -q -0 ../in.zip big.bin", big / "tree").status, 0);
    CommandResult many = runMksfx("in.zip --stub stub.exe -o s.exe --parts=2048", big.path());
    EXPECT_EQ(many.status, 1);
    EXPECT_EQ(many.err, "mksfx: --parts: the set would need more than 999 parts\n");
    EXPECT_FALSE(fileExists(big / "s.exe"));
    EXPECT_FALSE(fileExists(big / "s.z02"));
}

}  // namespace
