// The application manifest: the execution level mksfx reads and writes (asInvoker as the stub
// carries it, requireAdministrator under --admin), kept through --icon and --version-info and
// shown by --check; and the one-line warning for a --folder under Program Files or the Windows
// folder. What Windows does with the manifest cannot run here: Wine neither elevates nor
// virtualizes; tests/e2e/program reads the manifest back as XML and runs the stub with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "builder/common/build_error.h"
#include "builder/image/manifest.h"
#include "builder/run/system_folder.h"
#include "test_support.h"

namespace {

std::string stubManifest() {
    std::ifstream in(std::string(SFX_ROOT_DIR) + "/program/sfxstub.manifest", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Manifest, LevelIsReadAndReplacedInTheStubsText) {
    const std::string manifest = stubManifest();
    ASSERT_FALSE(manifest.empty());
    EXPECT_EQ(executionLevelOf(manifest), "asInvoker");
    std::string admin = withExecutionLevel(manifest, kRequireAdministrator, "stub");
    EXPECT_EQ(executionLevelOf(admin), "requireAdministrator");
    // Only the attribute's value changed.
    EXPECT_EQ(admin.size(), manifest.size() + std::string("requireAdministrator").size() - std::string("asInvoker").size());
    EXPECT_NE(admin.find("level=\"requireAdministrator\" uiAccess=\"false\""), std::string::npos);

    EXPECT_EQ(executionLevelOf("<assembly><trustInfo/></assembly>"), "");
    EXPECT_EQ(executionLevelOf("<requestedExecutionLevel uiAccess=\"false\"/><x level=\"y\"/>"), "");  // not its attribute
    EXPECT_THROW(withExecutionLevel("<assembly/>", kRequireAdministrator, "stub"), BuildError);
}

TEST(SystemFolder, ProgramFilesAndTheWindowsFolderAsWrittenOrThroughTheirNames) {
    struct {
        const char* folder;
        bool system;
    } const rows[] = {
        {"C:\\Program Files\\App", true},
        {"c:/program files (x86)/App", true},
        {"D:\\PROGRAM FILES", true},
        {"C:\\Windows\\Temp\\x", true},
        {"C:\\WINNT\\", true},
        {"%ProgramFiles%\\App", true},
        {"%PROGRAMFILES(X86)%\\App", true},
        {"%ProgramW6432%", true},
        {"%CommonProgramFiles%\\Acme", true},
        {"%windir%\\Fonts", true},
        {"%SystemRoot%", true},
        {"%SystemDrive%\\Program Files\\App", true},
        {"%SystemDrive%\\Windows", true},
        {"C:\\Program Files Extra\\App", false},  // another folder that starts with the same letters
        {"C:\\Windows2", false},
        {"C:\\Users\\me\\Program Files", false},   // not at the drive's root
        {"%ProgramFilesX%\\App", false},
        {"%SystemDrive%\\Apps", false},
        {"%TEMP%\\App", false},
        {".", false},
        {"", false},
        {"Program Files", false},                  // relative: the current folder decides
    };
    for (const auto& r : rows) EXPECT_EQ(liesUnderSystemFolder(r.folder), r.system) << r.folder;
}

// The level --check shows, from the file's resources.
std::string checkedLevel(const std::string& file, const std::string& folder) {
    CommandResult r = runMksfx("--check " + file, folder);
    EXPECT_EQ(r.status, 0) << r.err;
    size_t at = r.out.find("  execution level: ");
    if (at == std::string::npos) return "(no line)";
    at += std::string("  execution level: ").size();
    return r.out.substr(at, r.out.find('\n', at) - at);
}

TEST(Manifest, AdminBrandingAndCheckOnTheRealStub) {
    if (realStubPath().empty()) GTEST_SKIP() << "the win32 tree has not built sfxstub.exe yet";
    ScratchDir dir;
    makeFixtureTree(dir / "tree");
    const std::string stub = " --stub " + shellQuote(realStubPath());
    struct {
        const char* options;
        const char* level;
    } const rows[] = {
        {"", "asInvoker"},
        {"--admin", "requireAdministrator"},
        {"--version-info ProductName=Acme", "asInvoker"},
        {"--version-info ProductName=Acme --admin", "requireAdministrator"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.options);
        CommandResult made = runMksfx("tree -o out.exe " + std::string(r.options) + stub, dir.path());
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(made.err, "");
        EXPECT_EQ(checkedLevel("out.exe", dir.path()), r.level);
        EXPECT_EQ(run("unzip -tq out.exe", dir.path()).status, 0);
    }
    if (haveTool("convert")) {
        ASSERT_EQ(run("convert -size 32x32 xc:navy brand.ico", dir.path()).status, 0);
        ASSERT_EQ(runMksfx("tree -o icon.exe --icon brand.ico" + stub, dir.path()).status, 0);
        EXPECT_EQ(checkedLevel("icon.exe", dir.path()), "asInvoker");
    }
}

TEST(Manifest, FolderUnderProgramFilesWarnsInOneLineUnlessAdminOrQuiet) {
    if (realStubPath().empty()) GTEST_SKIP() << "the win32 tree has not built sfxstub.exe yet";
    ScratchDir dir;
    makeFixtureTree(dir / "tree");
    const std::string stub = " --stub " + shellQuote(realStubPath());
    const std::string warning =
        "mksfx: warning: --folder '%ProgramFiles%\\App' lies under Program Files or the Windows folder: only users who "
        "may write there can unzip (add --admin to ask for administrator rights)\n";
    CommandResult plain = runMksfx("tree -o out.exe --folder '%ProgramFiles%\\App'" + stub, dir.path());
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, warning);
    for (const char* quiet : {" --admin", " --quiet", ""}) {
        std::string folder = *quiet ? "'%ProgramFiles%\\App'" : "'D:\\Apps'";
        CommandResult r = runMksfx("tree -o out.exe --folder " + folder + quiet + stub, dir.path());
        EXPECT_EQ(r.status, 0) << quiet;
        EXPECT_EQ(r.err, "") << quiet;
    }
}

}  // namespace
