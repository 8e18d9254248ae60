// Spanned sets. In-process, over a sweep of disk sizes so that disk ends fall on every kind of
// record: each set must be walkable the way the stub walks it and a correct spanned ZIP archive.
// Through the mksfx binary: the disk folders, labels and sizes, the header of the self-extractor
// on disk 1, and 7z reading the parts as one spanned archive, with the files it extracts equal to
// the originals.
#include <gtest/gtest.h>

#include <filesystem>

#include "builder/common/build_error.h"
#include "builder/layout/span_layout.h"
#include "builder/zip_input/zip_reader.h"
#include "fake_stub.h"
#include "sfx_reader.h"
#include "spanned_walk.h"
#include "stub_extraction.h"
#include "format/sfx_header.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

Bytes render(const OutputPlan& plan, const InputFile& input) {
    Bytes out;
    for (const Piece& p : plan.pieces()) {
        Bytes part = p.fromInput ? input.readAt(p.inputOffset, p.inputLength, "test") : p.bytes;
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The standard reading: the end record at the end of the last disk, the central directory from
// the disk and offset it names, every record pointing at its local header on its disk.
void checkStandardLayout(const std::vector<Bytes>& disks, size_t start, const std::vector<WalkedEntry>& expected) {
    const Bytes& last = disks.back();
    size_t endAt = last.size() - 22;
    while (le32(last, endAt) != 0x06054B50 || endAt + 22 + le16(last, endAt + 20) != last.size()) ASSERT_GT(endAt--, 0u);
    EndView end = readEnd(last, endAt);
    EXPECT_EQ(end.thisDisk, disks.size() - 1);
    ASSERT_EQ(end.totalEntries, expected.size());
    EXPECT_EQ(le32(disks[0], start), disks.size() > 1 ? 0x08074B50u : 0x30304B50u) << "the spanning signature comes first";
    size_t disk = end.directoryDisk, pos = end.directoryOffset;
    unsigned onLastDisk = 0;
    uint64_t size = 0;
    for (const WalkedEntry& want : expected) {
        if (pos == disks[disk].size()) {
            ++disk;
            pos = 0;
        }
        ASSERT_LT(disk, disks.size());
        CentralEntry c = readCentralDirectory(disks[disk], pos, 1)[0];
        EXPECT_EQ(c.name, want.name);
        ASSERT_LT(c.disk, disks.size());
        EXPECT_EQ(le32(disks[c.disk], c.localOffset), 0x04034B50u);
        EXPECT_EQ(std::string(disks[c.disk].begin() + long(c.localOffset + 30),
                              disks[c.disk].begin() + long(c.localOffset + 30 + c.name.size())),
                  c.name);
        size_t length = 46 + le16(disks[disk], pos + 28) + le16(disks[disk], pos + 30) + le16(disks[disk], pos + 32);
        pos += length;
        size += length;
        onLastDisk += disk == disks.size() - 1;
    }
    EXPECT_EQ(end.directorySize, size);
    EXPECT_EQ(end.entriesHere, onLastDisk);
}

// Many small files, so that a disk of a few hundred bytes ends on every kind of record.
void makeSmallFilesTree(const std::string& folder) {
    for (int i = 0; i < 24; ++i)
        writeFile(folder + "/f" + std::to_string(i) + ".bin", noise(size_t(i * 37 % 300), uint32_t(i + 1)));
    writeText(folder + "/sub/text.txt", std::string(3000, 'a'));
    fs::create_directories(folder + "/emptydir");
}

struct SweepArchive {
    const char* name;
    const char* command;  // run in the tree, writes ../in.zip
};

const SweepArchive kSweepArchives[] = {
    {"encrypted_with_descriptors", "zip -q -r -X -P secret -fz- - . | cat > ../in.zip"},
    {"plain_with_comment", "zip -q -r -X -z ../in.zip . <<< 'the comment'"},
};

TEST(SpanSweep, EveryDiskSizeGivesAWalkableStandardSet) {
    unsigned zeroPadded = 0, endedEarly = 0;
    for (const SweepArchive& a : kSweepArchives) {
        SCOPED_TRACE(a.name);
        ScratchDir dir;
        makeSmallFilesTree(dir / "tree");
        ASSERT_EQ(run(std::string("bash -c ") + shellQuote(a.command), dir / "tree").status, 0);
        Bytes zip = readFile(dir / "in.zip");
        MemoryInput input("in.zip", zip);
        ZipArchive archive = readZip(input);
        std::vector<WalkedEntry> expected = entriesOf(zip);

        for (bool exeMode : {true, false}) {
            for (uint64_t size = 0x400; size < 0x400 + 1500; ++size) {
                SCOPED_TRACE((exeMode ? "exe mode, size " : "zip mode, size ") + std::to_string(size));
                // Disk 1 behind a pretend self-extractor of 0x205 bytes (--span-exe), or beside one of 0x300.
                DiskSpace first = exeMode ? DiskSpace{0x205, size / 0x200 * 0x200, true} : DiskSpace{0, size - 0x300, false};
                std::vector<OutputPlan> plans = layoutSpannedArchive(archive, first, size);
                std::vector<Bytes> disks;
                for (const OutputPlan& p : plans) disks.push_back(render(p, input));
                disks[0].insert(disks[0].begin(), first.base, 0xCC);

                for (size_t i = 0; i < disks.size(); ++i) {
                    uint64_t limit = i == 0 ? first.limit : size;
                    ASSERT_LE(disks[i].size(), limit);
                    if (i + 1 < disks.size() && disks[i].size() < limit) ++endedEarly;
                }
                if (exeMode && disks.size() > 1) EXPECT_EQ(disks[0].size(), first.limit) << "disk 1 ends on its boundary";

                WalkResult walk = walkSpannedSet(disks, first.base);
                ASSERT_EQ(walk.failure, "");
                zeroPadded += walk.zeroGroups > 0;
                ASSERT_EQ(walk.entries.size(), expected.size());
                for (size_t i = 0; i < expected.size(); ++i) {
                    EXPECT_EQ(walk.entries[i].name, expected[i].name);
                    EXPECT_TRUE(walk.entries[i].data == expected[i].data) << expected[i].name;
                }
                checkStandardLayout(disks, first.base, expected);
                if (testing::Test::HasFailure()) return;
            }
        }
    }
    // The sweep reached the awkward cases: disks ended early, and zero padding on disk 1.
    EXPECT_GT(endedEarly, 0u);
    EXPECT_GT(zeroPadded, 0u);
}

TEST(SpanSweep, DisksTooSmallOrTooMany) {
    ScratchDir dir;
    writeFile(dir / "tree/big.bin", noise(200000, 3));
    ASSERT_EQ(run("zip -q -0 ../in.zip big.bin", dir / "tree").status, 0);
    MemoryInput input("in.zip", readFile(dir / "in.zip"));
    ZipArchive archive = readZip(input);
    try {
        layoutSpannedArchive(archive, DiskSpace{0, 100, false}, 60);
        ADD_FAILURE() << "a 60-byte disk cannot hold a local header with its name";
    } catch (const BuildError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("--span: disks of 60 bytes are too small for this archive (at least ", 0), 0u)
            << e.what();
    }
    try {
        layoutSpannedArchive(archive, DiskSpace{0, 200, false}, 200);
        ADD_FAILURE() << "200000 bytes on 200-byte disks need 1000 disks or more";
    } catch (const BuildError& e) {
        EXPECT_STREQ(e.what(), "--span: the set would need more than 999 disks");
    }
    EXPECT_EQ(volumeLabel(1), "PKBACK# 001");
    EXPECT_EQ(volumeLabel(999), "PKBACK# 999");
}

// Through the binary, with the fake stub and (once built) the real one.
class SpanCommandTest : public testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(SpanCommandTest, DiskFoldersLabelsAndA7zReadableSet) {
    const bool spanExe = std::get<0>(GetParam()), realStub = std::get<1>(GetParam());
    if (!haveTool("7z")) GTEST_SKIP() << "7z is not installed";
    if (realStub && realStubPath().empty()) GTEST_SKIP() << "the win32 tree has not built sfxstub.exe yet";
    ScratchDir dir;
    std::string stub = realStub ? realStubPath() : dir / "stub.exe";
    if (!realStub) writeFile(stub, makeFakeStub());
    makeFixtureTree(dir / "tree");
    writeFile(dir / "tree/data/more.bin", noise(100000, 9));
    ASSERT_EQ(run("zip -q -r -X ../in.zip .", dir / "tree").status, 0);
    // Disk 1 holds the stub and about 25000 bytes of the archive, every further disk a little more.
    const uint64_t size = (fs::file_size(stub) + 0x1FF) / 0x200 * 0x200 + 25000;
    CommandResult r = runMksfx("in.zip -o Setup.exe --stub " + shellQuote(stub) + " --info hi --span " + std::to_string(size) +
                                   " --disks set" + (spanExe ? " --span-exe" : ""),
                               dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_FALSE(fileExists(dir / "Setup.exe")) << "nothing is written at OUTPUT itself";

    // The folders, their files, labels and sizes.
    std::vector<std::string> parts;  // the archive's parts in disk order, for 7z
    unsigned disks = 0;
    for (const auto& entry : fs::directory_iterator(dir / "set")) {
        (void)entry;
        ++disks;
    }
    ASSERT_GE(disks, 3u) << "the fixture should need at least three disks";
    for (unsigned d = 1; d <= disks; ++d) {
        SCOPED_TRACE("disk " + std::to_string(d));
        std::string folder = dir / ("set/disk" + std::to_string(d));
        std::vector<std::string> names;
        uint64_t total = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
            if (names.back() != "label") total += fs::file_size(entry.path());
        }
        std::sort(names.begin(), names.end());
        std::vector<std::string> want = spanExe ? std::vector<std::string>{"Setup.EXE", "label"}
                                        : d == 1 ? std::vector<std::string>{"Setup.EXE", "Setup.ZIP", "label"}
                                                 : std::vector<std::string>{"Setup.ZIP", "label"};
        EXPECT_EQ(names, want);
        EXPECT_LE(total, size);
        Bytes label = readFile(folder + "/label");
        char expectedLabel[16];
        std::snprintf(expectedLabel, sizeof expectedLabel, "PKBACK# %03u", d);
        EXPECT_EQ(std::string(label.begin(), label.end()), expectedLabel);
        parts.push_back(folder + (spanExe ? "/Setup.EXE" : "/Setup.ZIP"));
    }

    // The self-extractor on disk 1.
    Bytes exe = readFile(dir / "set/disk1/Setup.EXE");
    HeaderView h = readHeaderRecord(exe);
    EXPECT_EQ(h.flags, SFX_SPANNED | SFX_CRC_FROM_SECTIONS | (spanExe ? SFX_SPAN_EXE : 0));
    EXPECT_EQ(h.endRecordOffset, 0u);
    EXPECT_EQ(h.completeMarker, 0xFFFF);
    EXPECT_EQ(h.stubCrc, crcWithFieldZeroed(exe, sectionTableAt(exe), h.archiveOffset, h.at));
    EXPECT_EQ(configStrings(exe, h), (std::vector<std::string>{"", "", "", "", "hi"}));
    PeView pe = readPeView(exe);
    EXPECT_EQ(pe.sections.back().name, std::string("_brovik_", 8));
    EXPECT_EQ(uint64_t(pe.sections.back().rawPointer) + pe.sections.back().rawSize, exe.size());
    if (spanExe) {
        // Disk 1 is filled up to the last whole file-alignment unit that fits.
        EXPECT_EQ(exe.size() % 0x200, 0u);
        EXPECT_LE(exe.size(), size);
        EXPECT_GT(exe.size() + 0x200, size) << "disk 1 could hold one more unit of the archive";
        EXPECT_EQ(le32(exe, h.archiveOffset), 0x08074B50u) << "the spanning signature starts the archive";
    } else {
        // The .EXE holds no archive: no record signature behind its configuration block.
        for (size_t i = h.configOffset; i + 4 <= exe.size(); ++i)
            for (uint32_t signature : {0x04034B50u, 0x02014B50u, 0x06054B50u, 0x08074B50u, 0x30304B50u})
                ASSERT_NE(le32(exe, i), signature) << "a record at " << i;
        EXPECT_EQ(le32(readFile(parts[0]), 0), 0x08074B50u);
    }

    // The stub's walk over the disks finds every entry with its data.
    std::vector<Bytes> diskFiles;
    for (const std::string& p : parts) diskFiles.push_back(readFile(p));
    WalkResult walk = walkSpannedSet(diskFiles, spanExe ? h.archiveOffset : 0);
    EXPECT_EQ(walk.failure, "");
    std::vector<WalkedEntry> expected = entriesOf(readFile(dir / "in.zip"));
    ASSERT_EQ(walk.entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(walk.entries[i].data == expected[i].data) << expected[i].name;

    // 7z reads the parts, named as a split archive (in.z01, in.z02, ..., in.zip), as one archive.
    fs::create_directories(dir / "joined");
    for (size_t i = 0; i < parts.size(); ++i) {
        char name[32];
        if (i + 1 == parts.size())
            std::snprintf(name, sizeof name, "set.zip");
        else
            std::snprintf(name, sizeof name, "set.z%02zu", i + 1);
        fs::copy_file(parts[i], dir / ("joined/" + std::string(name)));
    }
    CommandResult test = run("7z t set.zip", dir / "joined");
    EXPECT_EQ(test.status, 0) << test.out << test.err;
    EXPECT_EQ(test.out.find("WARNING"), std::string::npos) << test.out;
    ASSERT_EQ(run("7z x -oout set.zip >/dev/null", dir / "joined").status, 0);
    for (const char* file : {"readme.txt", "data/noise.bin", "data/more.bin", "data/empty.txt"})
        EXPECT_TRUE(readFile(dir / ("joined/out/" + std::string(file))) == readFile(dir / ("tree/" + std::string(file)))) << file;
    EXPECT_TRUE(fs::is_directory(dir / "joined/out/emptydir"));
}

INSTANTIATE_TEST_SUITE_P(Modes, SpanCommandTest, testing::Combine(testing::Bool(), testing::Bool()),
                         [](const testing::TestParamInfo<SpanCommandTest::ParamType>& info) {
                             return std::string(std::get<0>(info.param) ? "span_exe" : "zip_files") +
                                    (std::get<1>(info.param) ? "_real_stub" : "_fake_stub");
                         });

// A set that fits on one disk starts with the one-disk marker and is an ordinary archive: disk
// numbers 0, offsets from the start of the self-extractor, unzip reads it.
TEST(SpanCommand, SetThatFitsOnOneDisk) {
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    makeFixtureTree(dir / "tree");
    ASSERT_EQ(run("zip -q -r -X ../in.zip .", dir / "tree").status, 0);
    CommandResult r = runMksfx("in.zip -o setup.exe --stub stub.exe --span 10m --disks set --span-exe", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fileExists(dir / "set/disk2"));
    Bytes exe = readFile(dir / "set/disk1/setup.EXE");
    HeaderView h = readHeaderRecord(exe);
    EXPECT_EQ(le32(exe, h.archiveOffset), 0x30304B50u);
    std::vector<CentralEntry> cd = readZipDirectory(readFile(dir / "in.zip"));
    extractWithTheStub(dir.path(), exe, h.archiveOffset, "", fileEntries(cd));
    CommandResult unzip = run("unzip -tq set/disk1/setup.EXE", dir.path());
    EXPECT_EQ(unzip.status, 0) << unzip.out << unzip.err;
}

TEST(SpanCommand, Refusals) {
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    makeFixtureTree(dir / "tree");
    ASSERT_EQ(run("zip -q -r -X ../in.zip .", dir / "tree").status, 0);
    writeText(dir / "full/something", "x");
    struct Case {
        const char* arguments;
        const char* error;
    } cases[] = {
        {"-o setup.exe --span 64k --disks full", "mksfx: full: is not empty"},
        {"-o setup.exe --span 2000 --disks d", "mksfx: --span: disks of 2000 bytes leave no room on disk 1 beside the self-extractor"},
        {"-o setup.exe --span 1000 --disks d --span-exe", "mksfx: --span: disks of 1000 bytes leave no room on disk 1 beside the self-extractor"},
        // A name that is all extension would leave the disks' files (".ZIP", ".EXE") no name of their own.
        {"-o .exe --span 64k --disks d", "mksfx: .exe: needs a file name before its extension"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        CommandResult r = runMksfx("in.zip --stub stub.exe " + std::string(c.arguments), dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << r.err;
        EXPECT_FALSE(fileExists(dir / "d"));
    }
}

}  // namespace
