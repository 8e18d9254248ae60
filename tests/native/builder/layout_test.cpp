// A self-extractor made by the mksfx binary from archives of real tools, read back field by field
// with the tests' own reader: the section, the header record, the configuration block, absolute
// offsets. The archive is extracted by the stub's own record walker and tested by unzip -t and
// 7z t. Each archive is joined both with the fake stub and, once the win32 tree has built it,
// with the real one.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "archive_makers.h"
#include "builder/common/build_error.h"
#include "builder/image/sfx_image.h"
#include "fake_stub.h"
#include "sfx_reader.h"
#include "stub_extraction.h"
#include "format/sfx_header.h"
#include "test_support.h"

namespace {

uint64_t alignUp(uint64_t v, uint64_t a) { return (v + a - 1) / a * a; }

bool mentionsWarning(const CommandResult& r) {
    std::string all = r.out + r.err;
    std::transform(all.begin(), all.end(), all.begin(), ::tolower);
    return all.find("warning") != std::string::npos;
}

struct Texts {
    std::string folder = ".", message = "Unpack the demo?", caption = "Demo", info = "Demo 1.0\nNo warranty.";
};

void checkSelfExtractor(const std::string& folder, const Bytes& out, const Bytes& stub, const Bytes& input, const Texts& t,
                        uint32_t expectedFlags, const std::string& password = "") {
    const PeView stubPe = readPeView(stub);
    const PeView pe = readPeView(out);
    const HeaderView h = readHeaderRecord(out);
    EXPECT_EQ(h.at, readHeaderRecord(stub).at) << "the record stays where the stub has it";

    // The section: last in the table, exactly named, raw data from configOffset to the end of file.
    ASSERT_EQ(pe.sections.size(), stubPe.sections.size() + 1);
    const SectionView& s = pe.sections.back();
    EXPECT_EQ(s.name, std::string("_brovik_", 8));
    EXPECT_EQ(s.characteristics, 0xE2000040u);
    // The configuration block starts on the file alignment behind the stub, with no gap of a
    // whole alignment unit (the fill between is checked to be zeros below).
    EXPECT_EQ(h.configOffset % 0x200, 0u);
    EXPECT_GE(h.configOffset, stub.size());
    EXPECT_LT(h.configOffset, stub.size() + 0x200);
    EXPECT_EQ(s.rawPointer, h.configOffset);
    EXPECT_EQ(s.rawSize % 0x200, 0u);
    EXPECT_EQ(out.size(), uint64_t(s.rawPointer) + s.rawSize);
    uint64_t lastEnd = 0;
    for (const SectionView& old : stubPe.sections)
        lastEnd = std::max<uint64_t>(lastEnd, alignUp(uint64_t(old.virtualAddress) + std::max(old.virtualSize, old.rawSize), pe.sectionAlignment));
    EXPECT_EQ(s.virtualAddress, lastEnd);
    // The loader maps only the section's first page: the stub reads its archive from the file.
    EXPECT_GE(s.rawSize, h.endRecordOffset + 22 - h.configOffset);
    EXPECT_EQ(s.virtualSize, std::min<uint64_t>(0x1000, h.endRecordOffset + 22 - h.configOffset));
    EXPECT_EQ(pe.sizeOfImage, alignUp(uint64_t(s.virtualAddress) + s.virtualSize, pe.sectionAlignment));
    EXPECT_EQ(pe.checkSum, 0u);

    // The stub's bytes are unchanged but for the section table entry, the header counts and the record.
    const size_t headersEnd = pe.peOffset + 24 + 224 + 40 * pe.sections.size();
    for (size_t i = 0; i < stub.size(); ++i) {
        bool changeable = (i >= pe.peOffset && i < headersEnd) || (i >= h.at && i < h.at + 60);
        if (!changeable && out[i] != stub[i]) {
            ADD_FAILURE() << "stub byte " << i << " changed";
            break;
        }
    }
    EXPECT_TRUE(std::all_of(out.begin() + long(stub.size()), out.begin() + long(h.configOffset), [](uint8_t b) { return b == 0; }));

    // The header record.
    std::vector<std::string> config = configStrings(out, h);
    EXPECT_EQ(config, (std::vector<std::string>{t.folder, "", t.message, t.caption, t.info}));
    EXPECT_EQ(h.flags, expectedFlags);
    EXPECT_EQ(h.completeMarker, 0xFFFF);
    EXPECT_EQ(h.entryPoint, pe.entryPoint);
    EXPECT_EQ(h.reserved44, 8u);
    EXPECT_EQ(h.reserved32 | h.reserved36 | h.reserved40 | h.reserved48 | h.reserved52 | h.reserved58, 0u);
    EXPECT_EQ(h.stubCrc, crcWithFieldZeroed(out, (h.flags & SFX_CRC_FROM_SECTIONS) ? sectionTableAt(out) : 0, h.archiveOffset, h.at));

    // The archive: absolute offsets, the same entries as the input, the total of their sizes.
    EndView inputEnd;
    std::vector<CentralEntry> inputCd = readZipDirectory(input, &inputEnd);
    EndView end = readEnd(out, h.endRecordOffset);
    std::vector<CentralEntry> cd = readCentralDirectory(out, end.directoryOffset, end.totalEntries);
    EXPECT_EQ(end.directoryOffset + end.directorySize, h.endRecordOffset);
    EXPECT_EQ(h.endRecordOffset + 22 + end.commentLength, out.size()) << "the section's zero fill belongs to the comment";
    EXPECT_EQ(std::string(out.begin() + long(h.endRecordOffset + 22), out.begin() + long(h.endRecordOffset + 22 + inputEnd.commentLength)),
              std::string(input.end() - inputEnd.commentLength, input.end()));
    ASSERT_EQ(cd.size(), inputCd.size());
    uint64_t sum = 0;
    for (size_t i = 0; i < cd.size(); ++i) {
        EXPECT_EQ(cd[i].name, inputCd[i].name);
        EXPECT_EQ(cd[i].crc, inputCd[i].crc);
        EXPECT_EQ(cd[i].disk, 0);
        sum += inputCd[i].uncompressedSize;
    }
    EXPECT_EQ(h.totalUncompressed, std::max<uint64_t>(sum, 1));
    extractWithTheStub(folder, out, h.archiveOffset, password, fileEntries(cd));
}

class LayoutTest : public testing::TestWithParam<std::tuple<size_t, bool>> {};

TEST_P(LayoutTest, FieldsAndArchiveReadBack) {
    const ArchiveMaker& maker = archiveMakers()[std::get<0>(GetParam())];
    const bool realStub = std::get<1>(GetParam());
    if (!haveTool(maker.tool)) GTEST_SKIP() << maker.tool << " is not installed";
    if (realStub && realStubPath().empty()) GTEST_SKIP() << "the win32 tree has not built sfxstub.exe yet";

    ScratchDir dir;
    std::string stubPath = realStub ? realStubPath() : dir / "stub.exe";
    if (!realStub) writeFile(stubPath, makeFakeStub());
    std::string input = makeArchive(dir.path(), maker);
    Texts t;
    CommandResult r = runMksfx(shellQuote(input) + " -o out.exe --stub " + shellQuote(stubPath) + " --folder " +
                                   shellQuote(t.folder) + " --message " + shellQuote(t.message) + " --okcancel --caption " +
                                   shellQuote(t.caption) + " --caption-title --info " + shellQuote(t.info) + " --overwrite --auto",
                               dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    uint32_t flags = SFX_OVERWRITE | SFX_CAPTION | SFX_AUTO | SFX_CAPTION_TITLE | SFX_STARTUP_QUERY | SFX_STARTUP_OKCANCEL |
                     SFX_CRC_FROM_SECTIONS | (maker.encrypted ? SFX_PASSWORD : 0);
    checkSelfExtractor(dir.path(), readFile(dir / "out.exe"), readFile(stubPath), readFile(input), t, flags,
                       maker.encrypted ? "secret" : "");
    // Small archives keep the 32-bit records, also those that came with ZIP64 fields.
    const Bytes out = readFile(dir / "out.exe"), zip64End = {'P', 'K', 6, 6};
    EXPECT_TRUE(std::search(out.begin(), out.end(), zip64End.begin(), zip64End.end()) == out.end());

    std::string password = maker.encrypted ? " -P secret" : "";
    CommandResult unzip = run("unzip -t" + password + " out.exe", dir.path());
    EXPECT_EQ(unzip.status, 0) << unzip.out << unzip.err;
    EXPECT_FALSE(mentionsWarning(unzip)) << unzip.out << unzip.err;
    if (haveTool("7z")) {
        CommandResult sevenZip = run("7z t -tzip" + std::string(maker.encrypted ? " -psecret" : "") + " out.exe", dir.path());
        EXPECT_EQ(sevenZip.status, 0) << sevenZip.out << sevenZip.err;
        EXPECT_FALSE(mentionsWarning(sevenZip)) << sevenZip.out << sevenZip.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Archives, LayoutTest,
                         testing::Combine(testing::Range<size_t>(0, archiveMakers().size()), testing::Bool()),
                         [](const testing::TestParamInfo<LayoutTest::ParamType>& info) {
                             return std::string(archiveMakers()[std::get<0>(info.param)].name) +
                                    (std::get<1>(info.param) ? "_real_stub" : "_fake_stub");
                         });

// The self-check range and the flags of the options that are not in the test above: by default
// the CRC covers the file from the section table on (so that signing keeps it valid).
TEST(SelfCheck, RangeAndFlagsFollowTheOptions) {
    struct Case {
        const char* options;
        uint32_t flags;
        bool fromSections;
        bool noCrc;
    } cases[] = {
        {"", SFX_CRC_FROM_SECTIONS, true, false},
        {"--crc-from-sections", SFX_CRC_FROM_SECTIONS, true, false},
        {"--whole-image-crc", 0, false, false},
        {"--no-crc --query --message Go", SFX_STARTUP_QUERY, false, true},
        {"--caption '' --whole-image-crc", SFX_CAPTION, false, false},
    };
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    makeFixtureTree(dir / "tree");
    ASSERT_EQ(run("zip -q -r ../in.zip .", dir / "tree").status, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        CommandResult r = runMksfx("in.zip -o out.exe --stub stub.exe " + std::string(c.options), dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        Bytes out = readFile(dir / "out.exe");
        HeaderView h = readHeaderRecord(out);
        EXPECT_EQ(h.flags, c.flags);
        size_t from = c.fromSections ? sectionTableAt(out) : 0;
        EXPECT_EQ(h.stubCrc, c.noCrc ? 0u : crcWithFieldZeroed(out, from, h.archiveOffset, h.at));
        if (c.fromSections) {  // a DOS header byte lies outside the range, a section table byte inside
            EXPECT_EQ(h.stubCrc, crcWithFieldZeroed(out, 0x40 + 248, h.archiveOffset, h.at));
            EXPECT_NE(h.stubCrc, crcWithFieldZeroed(out, 0, h.archiveOffset, h.at));
        }
    }
}

// A stub whose file does not end on the file alignment, with bytes after its last section: the
// bytes are kept and the configuration block starts at the next multiple of 0x200.
TEST(StubShapes, UnalignedStubIsPaddedBeforeTheConfiguration) {
    ScratchDir dir;
    FakeStubShape shape;
    shape.trailingBytes = 0x123;
    Bytes stub = makeFakeStub(shape);
    writeFile(dir / "stub.exe", stub);
    makeFixtureTree(dir / "tree");
    ASSERT_EQ(run("zip -q -r ../in.zip .", dir / "tree").status, 0);
    CommandResult r = runMksfx("in.zip -o out.exe --stub stub.exe --info x", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    Texts t;
    t.folder = t.message = t.caption = "";
    t.info = "x";
    checkSelfExtractor(dir.path(), readFile(dir / "out.exe"), stub, readFile(dir / "in.zip"), t, SFX_CRC_FROM_SECTIONS);
    EXPECT_EQ(readHeaderRecord(readFile(dir / "out.exe")).configOffset, 0x800u);
}

// mksfx finds sfxstub.exe beside itself when --stub is not given.
TEST(StubShapes, DefaultStubBesideTheProgram) {
    ScratchDir dir;
    ASSERT_EQ(run("cp " + shellQuote(MKSFX_PATH) + " mksfx", dir.path()).status, 0);
    FakeStubShape shape;
    shape.trailingBytes = 7;  // marks this stub apart from any other
    writeFile(dir / "sfxstub.exe", makeFakeStub(shape));
    makeFixtureTree(dir / "tree");
    ASSERT_EQ(run("zip -q -r ../in.zip .", dir / "tree").status, 0);
    CommandResult r = run("./mksfx in.zip -o out.exe", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    Bytes out = readFile(dir / "out.exe");
    ASSERT_GT(out.size(), 0x607u);
    EXPECT_EQ(out[0x606], 0xEE);
}

}  // namespace

namespace {

// A 16x16 icon of one 32-bit image: ICONDIR, one entry, BITMAPINFOHEADER (height doubled for
// the mask), the pixels and the 1-bit mask.
Bytes tinyIcon() {
    Bytes ico = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
    const uint32_t imageSize = 40 + 16 * 16 * 4 + 16 * 4;
    for (uint32_t v : {imageSize, 22u}) for (int i = 0; i < 4; ++i) ico.push_back(uint8_t(v >> (8 * i)));
    Bytes header = {40, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0, 1, 0, 32, 0};
    header.resize(40, 0);
    ico.insert(ico.end(), header.begin(), header.end());
    for (int p = 0; p < 16 * 16; ++p) ico.insert(ico.end(), {uint8_t(p), 0x80, uint8_t(255 - p), 0xFF});
    ico.resize(ico.size() + 16 * 4, 0);
    return ico;
}

// mksfx.exe of the win32 tree, run under Wine, writes the same bytes as the native mksfx, from a
// ZIP input, from a folder and with its own icon and version resource, and refuses with the same line.
TEST(WindowsBuild, SameOutputAsTheNativeProgram) {
    std::string exe = *SFX_WIN32_BUILD_DIR ? std::string(SFX_WIN32_BUILD_DIR) + "/mksfx.exe" : std::string();
    if (exe.empty() || !fileExists(exe)) GTEST_SKIP() << "the win32 tree has not built mksfx.exe yet";
    if (!haveTool("wine")) GTEST_SKIP() << "wine is not installed";
    std::string wineRun = std::string(SFX_ROOT_DIR) + "/tests/win32/wine-run.sh " + shellQuote(exe);
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    makeFixtureTree(dir / "tree");
    ASSERT_EQ(run("zip -q -r -X -fz- - . | cat > ../in.zip", dir / "tree").status, 0);
    const std::string options = " in.zip --stub stub.exe --folder . --message Hello --query --crc-from-sections -o ";
    CommandResult native = runMksfx(options + "native.exe", dir.path());
    ASSERT_EQ(native.status, 0) << native.err;
    CommandResult windows = run(wineRun + options + "windows.exe", dir.path());
    ASSERT_EQ(windows.status, 0) << windows.out << windows.err;
    EXPECT_TRUE(readFile(dir / "native.exe") == readFile(dir / "windows.exe"));

    // A folder packed by each: the same walk, names, times and zlib's bytes. A name outside
    // ASCII, an empty folder, and a file past the whole-file buffer (it streams).
    writeText(dir / "tree/caf\xC3\xA9/men\xC3\xBC.txt", "coffee\n");
    writeFile(dir / "tree/data/big.log", Bytes(9u << 20, 'q'));
    const std::string packOptions = " tree --stub stub.exe --folder . --info packed -o ";
    CommandResult nativePack = runMksfx(packOptions + "native-pack.exe", dir.path());
    ASSERT_EQ(nativePack.status, 0) << nativePack.err;
    CommandResult windowsPack = run(wineRun + packOptions + "windows-pack.exe", dir.path());
    ASSERT_EQ(windowsPack.status, 0) << windowsPack.out << windowsPack.err;
    EXPECT_TRUE(readFile(dir / "native-pack.exe") == readFile(dir / "windows-pack.exe"));
    EXPECT_EQ(run("unzip -tq windows-pack.exe", dir.path()).status, 0);

    writeText(dir / "text.zip", "not an archive");
    CommandResult refused = run(wineRun + " text.zip --stub stub.exe -o x.exe", dir.path());
    EXPECT_EQ(refused.status, 1);
    refused.err.erase(std::remove(refused.err.begin(), refused.err.end(), '\r'), refused.err.end());  // text-mode line ends
    EXPECT_EQ(refused.err, "mksfx: text.zip: not a ZIP archive (too short)\n");

    // A run command: the same sixth string and flags, and the same refusal of a program that is
    // not in the archive.
    const std::string runOptions = " in.zip --stub stub.exe --run '\"data/empty.txt\" -q \"a b\"' --temp -o ";
    CommandResult nativeRun = runMksfx(runOptions + "native-run.exe", dir.path());
    ASSERT_EQ(nativeRun.status, 0) << nativeRun.err;
    CommandResult windowsRun = run(wineRun + runOptions + "windows-run.exe", dir.path());
    ASSERT_EQ(windowsRun.status, 0) << windowsRun.out << windowsRun.err;
    EXPECT_TRUE(readFile(dir / "native-run.exe") == readFile(dir / "windows-run.exe"));
    CommandResult runRefused = run(wineRun + " in.zip --stub stub.exe --run setup.exe -o x.exe", dir.path());
    EXPECT_EQ(runRefused.status, 1);
    runRefused.err.erase(std::remove(runRefused.err.begin(), runRefused.err.end(), '\r'), runRefused.err.end());
    EXPECT_EQ(runRefused.err, "mksfx: --run: 'setup.exe' is not a file of the archive\n");

    // Branded: the same resource section from both (the real stub has one to rewrite).
    if (realStubPath().empty()) return;
    writeFile(dir / "tiny.ico", tinyIcon());
    const std::string brandOptions = " tree --stub " + shellQuote(realStubPath()) + " --icon tiny.ico --version-info "
                                     "'ProductName=Acme Tools,CompanyName=Acme\\, Inc.,FileVersion=3.1.4' -o ";
    CommandResult nativeBrand = runMksfx(brandOptions + "native-brand.exe", dir.path());
    ASSERT_EQ(nativeBrand.status, 0) << nativeBrand.err;
    CommandResult windowsBrand = run(wineRun + brandOptions + "windows-brand.exe", dir.path());
    ASSERT_EQ(windowsBrand.status, 0) << windowsBrand.out << windowsBrand.err;
    EXPECT_TRUE(readFile(dir / "native-brand.exe") == readFile(dir / "windows-brand.exe"));
}

}  // namespace

namespace {

// The result must end below 4 GiB, which Windows does not start as a program: checked on the
// plan, before a byte is written. The _brovik_ section maps only its first page, whatever the
// archive's size, so the image stays small.
TEST(StubShapes, ResultOf4GiBIsRefused) {
    StubImage stub = prepareStub(makeFakeStub(), "stub.exe");
    HeaderValues values;
    for (uint64_t size : {uint64_t(0xFFFFFFFFu) - 0x100, uint64_t(0x100000000u), uint64_t(0x7FFFFFFFFu)}) {
        OutputPlan archive;
        archive.addInput(0, size);  // never read: the plan is refused first
        try {
            finishImage(stub, Bytes(5, 0), archive, values, "big.zip");
            ADD_FAILURE() << "a self-extractor of " << size << " bytes was accepted";
        } catch (const BuildError& e) {
            EXPECT_NE(std::string(e.what()).find("big.zip: the self-extractor would reach 4 GiB"), std::string::npos)
                << e.what();
        }
    }
    OutputPlan fits;
    fits.addInput(0, 0xF0000000u);
    OutputPlan plan = finishImage(stub, Bytes(5, 0), fits, values, "big.zip");
    Bytes head;   // the pieces made here, up to the archive's first byte
    for (const Piece& piece : plan.pieces()) {
        if (piece.fromInput) break;
        head.insert(head.end(), piece.bytes.begin(), piece.bytes.end());
    }
    PeLayout pe = readPe(head, "big.exe", PeReading::Finished);
    const PeSection& brovik = pe.sections.back();
    EXPECT_EQ(brovik.name, "_brovik_");
    EXPECT_EQ(brovik.virtualSize, 0x1000u);
    EXPECT_GE(brovik.sizeOfRawData, 0xF0000005u);
    EXPECT_LT(pe.sizeOfImage, 0x100000u) << "the archive is not mapped";
}

}  // namespace
