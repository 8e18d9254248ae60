// The default stub (no --stub) as an installed or copied mksfx finds it: PREFIX/share/brovik-sfx
// first, then beside the program, then the win32 build tree relative to it; --version names the
// one it would use. A copy with no stub in its own places must refuse, not reach the build tree.
#include <gtest/gtest.h>

#include "fake_stub.h"
#include "test_support.h"

namespace {

// Two fake stubs told apart by their length: 7 trailing 0xEE bytes for the installed one, 3 for
// the one beside the program (the output keeps a stub's trailing bytes before its configuration).
const uint32_t SHARE_MARK = 7, BESIDE_MARK = 3;

Bytes markedStub(uint32_t trailing) {
    FakeStubShape shape;
    shape.trailingBytes = trailing;
    return makeFakeStub(shape);
}

}  // namespace

TEST(DefaultStub, FoundFromTheProgramsOwnFolder) {
    struct Case {
        const char* layout;
        bool share, beside;
        const char* used;  // relative to the prefix; "" = refused
    } cases[] = {
        {"installed", true, false, "share/brovik-sfx/sfxstub.exe"},
        {"beside", false, true, "bin/sfxstub.exe"},
        {"both: the installed one first", true, true, "share/brovik-sfx/sfxstub.exe"},
        {"none", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        ScratchDir dir;
        const std::string prefix = dir / "prefix";
        ASSERT_EQ(run("mkdir -p prefix/bin prefix/share/brovik-sfx && cp " + shellQuote(MKSFX_PATH) + " prefix/bin/mksfx",
                      dir.path()).status, 0);
        if (c.share) writeFile(prefix + "/share/brovik-sfx/sfxstub.exe", markedStub(SHARE_MARK));
        if (c.beside) writeFile(prefix + "/bin/sfxstub.exe", markedStub(BESIDE_MARK));
        makeFixtureTree(dir / "tree");

        CommandResult version = run("prefix/bin/mksfx --version", dir.path());
        EXPECT_EQ(version.status, 0);
        CommandResult made = run("prefix/bin/mksfx tree -o out.exe", dir.path());
        if (*c.used) {
            EXPECT_NE(version.out.find("\ndefault stub: " + prefix + "/" + c.used + "\n"), std::string::npos) << version.out;
            ASSERT_EQ(made.status, 0) << made.err;
            Bytes out = readFile(dir / "out.exe");
            ASSERT_GT(out.size(), 0x606u);
            EXPECT_EQ(out[0x600], 0xEE);
            EXPECT_EQ(out[0x606] == 0xEE, c.share);
        } else {
            // Every place named, none of them in the build trees of this checkout.
            const std::string places = prefix + "/share/brovik-sfx/sfxstub.exe, " + prefix + "/bin/sfxstub.exe or " +
                                       prefix + "/win32/sfxstub.exe";
            EXPECT_NE(version.out.find("\ndefault stub: none (looked for " + places + ")\n"), std::string::npos) << version.out;
            EXPECT_EQ(made.status, 1);
            EXPECT_EQ(made.err, "mksfx: no stub found (looked for " + places +
                                    "); build it with 'make win32' or give --stub FILE\n");
            EXPECT_FALSE(fileExists(dir / "out.exe"));
        }
    }
}

// The build tree's mksfx still uses the win32 tree's stub, found relative to itself.
TEST(DefaultStub, BuildTreeProgramUsesTheWin32Tree) {
    if (!*SFX_WIN32_BUILD_DIR || !fileExists(std::string(SFX_WIN32_BUILD_DIR) + "/sfxstub.exe"))
        GTEST_SKIP() << "the win32 tree has not built the stub yet";
    CommandResult version = runMksfx("--version");
    ASSERT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("\ndefault stub: " + std::string(SFX_WIN32_BUILD_DIR) + "/sfxstub.exe\n"), std::string::npos)
        << version.out;
}
