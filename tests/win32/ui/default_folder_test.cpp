// The default destination folder (TMP, TEMP, the Windows folder's TEMP) and the separator check.
// Tests named FarEast* need the far-eastern code page 932: they skip themselves in any other,
// and run in a CTest entry of their own under LC_ALL=ja_JP.UTF-8.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/win32/ui/ui_setup.h"
#include "ui/default_folder.h"

namespace {

const char* const UNSET = nullptr;

void SetVariable(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

std::string WindowsFolder() {
    char folder[MAX_PATH];
    GetWindowsDirectoryA(folder, sizeof folder);
    return folder;
}

// Runs FindDefaultFolder on a buffer that holds "unchanged" beforehand.
struct Outcome {
    bool found;
    std::string folder;
};
Outcome DefaultFolderWith(const char* tmp, const char* temp) {
    SetVariable("TMP", tmp);
    SetVariable("TEMP", temp);
    char folder[261] = "unchanged";
    bool found = FindDefaultFolder(folder);
    return {found, folder};
}

class DefaultFolderTest : public ::testing::Test {
protected:
    void SetUp() override { PrepareUiState(); }
};

struct VariableCase {
    const char* what;
    const char* tmp;
    const char* temp;
    std::string expected;
};

TEST_F(DefaultFolderTest, TakesTmpThenTempTrimmed) {
    const std::string fits = "C:\\" + std::string(257, 'a');     // 260 characters
    const std::string tooLong = "C:\\" + std::string(258, 'a');  // 261 characters
    const VariableCase cases[] = {
        {"TMP ending in a separator is trimmed", "C:\\TEMP\\", UNSET, "C:\\TEMP"},
        {"a drive root stays whole", "C:\\", UNSET, "C:\\"},
        {"two trailing backslashes stay", "C:\\x\\\\", UNSET, "C:\\x\\\\"},
        {"a drive-relative root stays", "C:", UNSET, "C:"},
        {"an empty TMP falls to TEMP", "", "D:\\work\\", "D:\\work"},
        {"an unset TMP falls to TEMP", UNSET, "D:\\work", "D:\\work"},
        {"TMP of 260 characters fits", fits.c_str(), "D:\\work", fits},
        {"TMP of 261 characters falls to TEMP", tooLong.c_str(), "D:\\work", "D:\\work"},
        {"forward slashes are kept as typed", "C:/tmp/", UNSET, "C:/tmp/"},
    };
    for (const VariableCase& c : cases) {
        Outcome outcome = DefaultFolderWith(c.tmp, c.temp);
        EXPECT_TRUE(outcome.found) << c.what;
        EXPECT_EQ(outcome.folder, c.expected) << c.what;
    }
}

TEST_F(DefaultFolderTest, AcceptsAMissingFolderWithoutCreatingIt) {
    const char* missing = "C:\\ui-test folder that does not exist";
    RemoveDirectoryA(missing);
    Outcome outcome = DefaultFolderWith(missing, UNSET);
    EXPECT_EQ(outcome.folder, missing);
    EXPECT_EQ(GetFileAttributesA(missing), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DefaultFolderTest, FallsBackToTheWindowsTempFolder) {
    Outcome outcome = DefaultFolderWith(UNSET, "");
    EXPECT_TRUE(outcome.found);
    EXPECT_EQ(outcome.folder, WindowsFolder() + "\\TEMP");
}

// Moves the Windows folder's TEMP aside for one test and puts it back afterwards.
class WindowsTempAside {
public:
    WindowsTempAside() : temp(WindowsFolder() + "\\TEMP"), aside(WindowsFolder() + "\\TEMP.ui-test-aside") {
        moved = MoveFileA(temp.c_str(), aside.c_str());
    }
    ~WindowsTempAside() {
        DeleteFileA(temp.c_str());
        RemoveDirectoryA(temp.c_str());
        if (moved) MoveFileA(aside.c_str(), temp.c_str());
    }
    const std::string temp, aside;
    bool moved = false;
};

TEST_F(DefaultFolderTest, CreatesTheWindowsTempFolderOrRefusesAFileOfThatName) {
    WindowsTempAside guard;
    if (!guard.moved) GTEST_SKIP() << "the Windows folder's TEMP is in use";

    Outcome created = DefaultFolderWith(UNSET, UNSET);
    EXPECT_TRUE(created.found);
    EXPECT_EQ(created.folder, guard.temp);
    EXPECT_EQ(GetFileAttributesA(guard.temp.c_str()) & FILE_ATTRIBUTE_DIRECTORY, (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    RemoveDirectoryA(guard.temp.c_str());

    HANDLE file = CreateFileA(guard.temp.c_str(), GENERIC_WRITE, 0, 0, CREATE_NEW, 0, 0);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    Outcome refused = DefaultFolderWith(UNSET, UNSET);
    EXPECT_FALSE(refused.found);
    EXPECT_EQ(refused.folder, "unchanged");
}

bool FarEastCodePage() { return GetACP() == 932; }

TEST(SeparatorCheck, NeverFiresInASingleByteCodePage) {
    if (FarEastCodePage()) GTEST_SKIP() << "a single-byte code page only";
    const char* texts[] = {"", "C:\\a/b\\", "\x95\x5C", "\x81\x2F\x81\x5C", "\xE9t\xE9\\"};
    for (const char* text : texts) EXPECT_FALSE(HasForbiddenSeparator(text)) << text;
    EXPECT_FALSE(HasForbiddenSeparator(nullptr));
}

// Code page 932: 0x95 0x5C is one character whose second byte is '\'.
TEST(FarEastSeparatorCheck, RefusesDoubleByteCharactersCarryingASeparator) {
    if (!FarEastCodePage()) GTEST_SKIP() << "code page 932 only (LC_ALL=ja_JP.UTF-8)";
    struct {
        const char* text;
        bool refused;
    } cases[] = {
        {"C:\\\x95\x5C", true},
        {"\x95\x5C\\x", true},
        {"C:\\a\\\x81\x2F", true},
        {"C:\\\x82\xA0\x82\xA2\\folder", false},  // two kana, no separator byte inside them
        {"C:\\plain\\path/", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HasForbiddenSeparator(c.text), c.refused) << c.text;
}

// Wine 8's GetEnvironmentVariableA counts the characters of a double-byte value, not its bytes,
// and cuts the value short by one byte per such character; the characters after the refused one
// keep the separator byte inside what it returns.
TEST(FarEastDefaultFolder, SkipsAVariableWithSuchACharacter) {
    if (!FarEastCodePage()) GTEST_SKIP() << "code page 932 only (LC_ALL=ja_JP.UTF-8)";
    PrepareUiState();
    Outcome outcome = DefaultFolderWith("C:\\\x95\x5C\\folder", "C:\\plain\\");
    EXPECT_EQ(outcome.folder, "C:\\plain");
}

}  // namespace
