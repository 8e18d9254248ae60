// --icon and --version-info on the real stub: its .rsrc is written anew and .reloc moves behind
// it, while everything the stub checks at start-up stays (the header record where it was, the
// entry point, the code and data sections byte for byte); and the mistakes of both options, each
// refused with one line. Wine and independent readers see the result in tests/e2e/builder.
#include <gtest/gtest.h>

#include <algorithm>

#include "builder/image/version_resource.h"
#include "fake_stub.h"
#include "sfx_reader.h"
#include "test_support.h"

namespace {

uint64_t alignUp(uint64_t v, uint64_t a) { return (v + a - 1) / a * a; }

const SectionView& sectionNamed(const PeView& pe, const std::string& name) {
    for (const SectionView& s : pe.sections)
        if (s.name.compare(0, name.size(), name) == 0) return s;
    throw std::runtime_error("no section " + name);
}

uint32_t dataDirectory(const Bytes& file, unsigned index) { return le32(file, le32(file, 60) + 24 + 96 + 8 * index); }

void makeIcon(const std::string& folder) {
    ASSERT_EQ(run("convert -size 48x48 xc:navy -fill orange -draw 'circle 24,24 24,6' -define icon:auto-resize=48,32,16 "
                  "brand.ico",
                  folder)
                  .status,
              0);
}

// A value beyond ASCII is written as UTF-16, a character past U+FFFF as its surrogate pair,
// with the value's length in characters (NUL included) in front of the key.
TEST(Branding, VersionValueBeyondAsciiBecomesUtf16) {
    Bytes resource = versionResource(parseVersionInfo("ProductName=caf\xC3\xA9 \xF0\x9F\x98\x80"));
    const uint16_t expected[] = {'c', 'a', 'f', 0xE9, ' ', 0xD83D, 0xDE00, 0};
    Bytes wanted;
    for (uint16_t unit : expected) wanted.insert(wanted.end(), {uint8_t(unit), uint8_t(unit >> 8)});
    auto found = std::search(resource.begin(), resource.end(), wanted.begin(), wanted.end());
    ASSERT_NE(found, resource.end());
    // The block: wLength, wValueLength (8 characters), wType 1, "ProductName" and its NUL, padding.
    const char16_t key[] = u"ProductName";
    size_t keyBytes = sizeof key;                           // 12 units with the NUL
    size_t blockStart = size_t(found - resource.begin()) - ((6 + keyBytes + 3) / 4 * 4);
    EXPECT_EQ(resource[blockStart + 2] | resource[blockStart + 3] << 8, 8);
    EXPECT_EQ(resource[blockStart + 4] | resource[blockStart + 5] << 8, 1);
}

TEST(Branding, RealStubKeepsWhatItChecksAndMovesItsRelocations) {
    if (realStubPath().empty()) GTEST_SKIP() << "the win32 tree has not built sfxstub.exe yet";
    if (!haveTool("convert")) GTEST_SKIP() << "ImageMagick's convert is needed for the icon";
    ScratchDir dir;
    makeFixtureTree(dir / "tree");
    makeIcon(dir.path());
    std::string stubOption = " --stub " + shellQuote(realStubPath());
    ASSERT_EQ(runMksfx("tree -o plain.exe" + stubOption, dir.path()).status, 0);
    CommandResult r = runMksfx("tree -o branded.exe --icon brand.ico --version-info 'ProductName=Acme,FileVersion=1.2'" + stubOption,
                               dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    Bytes plain = readFile(dir / "plain.exe"), branded = readFile(dir / "branded.exe");
    PeView before = readPeView(plain), after = readPeView(branded);

    // The record and the entry point stay; the sections in front of .rsrc are the same bytes.
    EXPECT_EQ(readHeaderRecord(branded).at, readHeaderRecord(plain).at);
    EXPECT_EQ(after.entryPoint, before.entryPoint);
    EXPECT_EQ(readHeaderRecord(branded).entryPoint, after.entryPoint);
    const SectionView &oldRsrc = sectionNamed(before, ".rsrc"), &newRsrc = sectionNamed(after, ".rsrc");
    EXPECT_EQ(newRsrc.virtualAddress, oldRsrc.virtualAddress);
    EXPECT_EQ(newRsrc.rawPointer, oldRsrc.rawPointer);
    // (but for the header record's fields, which name where the archive lies)
    size_t firstSection = plain.size();  // the first section's data, behind the headers
    for (const SectionView& s : before.sections)
        if (s.rawSize != 0) firstSection = std::min<size_t>(firstSection, s.rawPointer);
    const size_t record = readHeaderRecord(plain).at;
    for (size_t i = firstSection; i < oldRsrc.rawPointer; ++i)
        if ((i < record || i >= record + 60) && plain[i] != branded[i]) {
            ADD_FAILURE() << "byte " << i << " in front of .rsrc changed";
            break;
        }

    // .rsrc grew (three images and a version), .reloc moved behind it unchanged, and the data
    // directories and the image size follow.
    EXPECT_GT(newRsrc.virtualSize, oldRsrc.virtualSize);
    EXPECT_EQ(dataDirectory(branded, 2), newRsrc.virtualAddress);
    EXPECT_EQ(le32(branded, le32(branded, 60) + 24 + 96 + 8 * 2 + 4), newRsrc.virtualSize);
    const SectionView &oldReloc = sectionNamed(before, ".reloc"), &newReloc = sectionNamed(after, ".reloc");
    EXPECT_EQ(newReloc.virtualAddress, alignUp(newRsrc.virtualAddress + newRsrc.rawSize, after.sectionAlignment));
    EXPECT_EQ(newReloc.rawPointer, newRsrc.rawPointer + newRsrc.rawSize);
    EXPECT_EQ(dataDirectory(branded, 5), newReloc.virtualAddress);
    EXPECT_TRUE(std::equal(plain.begin() + oldReloc.rawPointer, plain.begin() + oldReloc.rawPointer + oldReloc.rawSize,
                           branded.begin() + newReloc.rawPointer));
    EXPECT_EQ(after.sizeOfImage, alignUp(after.sections.back().virtualAddress + after.sections.back().virtualSize, after.sectionAlignment));

    CommandResult check = runMksfx("--check branded.exe --quiet", dir.path());
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(run("unzip -tq branded.exe", dir.path()).status, 0);
}

TEST(Branding, MistakesAreRefusedWithOneLine) {
    ScratchDir dir;
    makeFixtureTree(dir / "tree");
    writeFile(dir / "fake.exe", makeFakeStub());
    writeText(dir / "text.ico", "not an icon at all");
    writeFile(dir / "empty.ico", Bytes{0, 0, 1, 0, 0, 0});
    writeFile(dir / "cut.ico", Bytes{0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0xFF, 0, 0, 0, 22, 0, 0, 0});
    std::string stub = realStubPath().empty() ? std::string() : " --stub " + shellQuote(realStubPath());
    struct Case {
        const char* options;
        int status;
        const char* err;  // the start of the one line
        bool needsRealStub;
    } cases[] = {
        {"--version-info Colour=blue", 2, "mksfx: --version-info: unknown key 'Colour'", false},
        {"--version-info ProductName", 2, "mksfx: --version-info: 'ProductName' is not KEY=VALUE", false},
        {"--version-info ProductName=", 2, "mksfx: --version-info: ProductName has no value", false},
        {"--version-info ProductName=a,ProductName=b", 2, "mksfx: --version-info: ProductName given twice", false},
        {"--version-info FileVersion=1.2.3.4.5", 2, "mksfx: --version-info: FileVersion '1.2.3.4.5' is not one to four numbers", false},
        {"--version-info FileVersion=1.65536", 2, "mksfx: --version-info: FileVersion '1.65536' is not one to four numbers", false},
        {"--version-info ProductVersion=v2", 2, "mksfx: --version-info: ProductVersion 'v2' is not one to four numbers", false},
        {"--version-info $(printf 'ProductName=caf\\351')", 2, "mksfx: --version-info: the value of ProductName is not UTF-8", false},
        // The stub's strict decoder decides: an overlong '/', a surrogate, a code point past U+10FFFF.
        {"--version-info $(printf 'ProductName=a\\300\\257b')", 2, "mksfx: --version-info: the value of ProductName is not UTF-8", false},
        {"--version-info $(printf 'ProductName=\\355\\240\\200')", 2, "mksfx: --version-info: the value of ProductName is not UTF-8", false},
        {"--version-info $(printf 'ProductName=\\364\\220\\200\\200')", 2, "mksfx: --version-info: the value of ProductName is not UTF-8", false},
        {"--icon text.ico", 1, "mksfx: text.ico: not an icon file: no icon directory", true},
        {"--icon empty.ico", 1, "mksfx: empty.ico: not an icon file: it holds no image", true},
        {"--icon cut.ico", 1, "mksfx: cut.ico: not an icon file: image 1 lies outside the file", true},
        {"--icon missing.ico", 1, "mksfx: missing.ico: cannot open for reading", true},
        {"--icon text.ico --stub fake.exe", 1, "mksfx: fake.exe: cannot take --icon or --version-info: its resources are not a section",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        if (c.needsRealStub && stub.empty()) continue;
        CommandResult r = runMksfx("tree -o out.exe " + std::string(c.options) + (c.needsRealStub ? stub : ""), dir.path());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.status == 2 ? 2 : 1) << r.err;
        EXPECT_FALSE(fileExists(dir / "out.exe"));
    }
}

}  // namespace
