// The hand-off to the registered archiver: the registry's open command is turned into a command
// line for our own file, which a stand-in archiver (record_command_line.exe) writes down. How the
// command line is made of the open command is table-tested natively in
// tests/native/logic/archiver_command_test.cpp; here runs its wiring: the registry read, the
// header's flags, WinExec and the box when nothing can be started.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/archiver.h"
#include "base/catalogue.h"
#include "base/own_header.h"
#include "base/shared_state.h"
#include "tests/win32/harness/box_answerer.h"
#include "tests/win32/ui/ui_setup.h"

namespace {

const char CommandKey[] = "brovik\\shell\\open\\command";
const char RecordFile[] = "C:\\ui-test-recorded-command.txt";

std::string FolderOfThisProgram() {
    char path[MAX_PATH];
    GetModuleFileNameA(0, path, sizeof path);
    *std::strrchr(path, '\\') = 0;
    return path;
}

// Puts a copy of the stand-in archiver at path, creating its folder.
void PlaceArchiver(const std::string& path) {
    std::string folder = path.substr(0, path.rfind('\\'));
    CreateDirectoryA(folder.c_str(), 0);
    std::string recorder = FolderOfThisProgram() + "\\record_command_line.exe";
    ASSERT_TRUE(CopyFileA(recorder.c_str(), path.c_str(), FALSE)) << path;
}

void Register(const char* command) {
    if (!command) {
        RegDeleteKeyA(HKEY_CLASSES_ROOT, CommandKey);
        return;
    }
    ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, CommandKey, REG_SZ, command, std::strlen(command)), ERROR_SUCCESS);
}

// What the stand-in archiver wrote, waited for a while since it runs as its own process.
std::string Recorded(unsigned ms) {
    DWORD start = GetTickCount();
    do {
        HANDLE file = CreateFileA(RecordFile, GENERIC_READ, 0, 0, OPEN_EXISTING, 0, 0);
        if (file != INVALID_HANDLE_VALUE) {
            char text[1024] = "";
            DWORD read = 0;
            ReadFile(file, text, sizeof text - 1, &read, 0);
            CloseHandle(file);
            if (read) return std::string(text, read);
        }
        Sleep(20);
    } while (GetTickCount() - start < ms);
    return "";
}

// Runs the hand-off with boxes answered by script; returns whether it reported a start, and
// fills `recorded` with the command line the stand-in archiver received, if it ran.
bool RunHandOff(const std::vector<winetest::ExpectedBox>& boxes, std::string& recorded, std::string& faults) {
    DeleteFileA(RecordFile);
    winetest::BoxAnswerer answerer(boxes);
    bool started = HandToArchiver();
    faults = answerer.Finish();
    recorded = Recorded(started ? 10000 : 300);
    return started;
}

class ArchiverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        PrepareUiState();
        SetEnvironmentVariableA("RECORD_FILE", RecordFile);
        PlaceArchiver("C:\\brovik\\record.exe");
        PlaceArchiver("C:\\Program Files\\Brovik Test\\record.exe");
    }
    void SetUp() override {
        std::strcpy(SelfPath, "C:\\DL\\SETUP.EXE");
        SfxHeader.flags = 0;
    }
    void TearDown() override {
        Register(nullptr);
        SfxHeader.flags = 0;
    }
};

struct LaunchCase {
    const char* what;
    const char* registered;
    uint32_t flags;
    const char* expected;
};

// The command as the archiver receives it: an unquoted program, a quoted one with spaces (which
// WinExec must start whole), and the header's flags reaching the .zip rule.
TEST_F(ArchiverTest, StartsTheArchiverWithOurPathInQuotes) {
    const LaunchCase cases[] = {
        {"the argument pattern is replaced", "C:\\brovik\\record.exe /open \"%1\"", 0,
         "C:\\brovik\\record.exe \"C:\\DL\\SETUP.EXE\""},
        {"a quoted program path with spaces stays whole",
         "\"C:\\Program Files\\Brovik Test\\record.exe\" \"%1\"", 0,
         "\"C:\\Program Files\\Brovik Test\\record.exe\" \"C:\\DL\\SETUP.EXE\""},
        {"a spanned set with .zip disks names the .zip", "C:\\brovik\\record.exe \"%1\"", SFX_SPANNED,
         "C:\\brovik\\record.exe \"C:\\DL\\SETUP.ZIP\""},
    };
    for (const LaunchCase& c : cases) {
        Register(c.registered);
        SfxHeader.flags = c.flags;
        std::string recorded, faults;
        EXPECT_TRUE(RunHandOff({}, recorded, faults)) << c.what;
        EXPECT_EQ(faults, "") << c.what;
        EXPECT_EQ(recorded, c.expected) << c.what;
    }
}

// Every refusal shows message 27, starts nothing, and tells the dialog to stay: nothing in the
// registry, a program part that names no program, WinExec failing, an unusable value.
TEST_F(ArchiverTest, ShowsMessage27WhenNothingCanBeStarted) {
    const char* cases[] = {
        nullptr,                                                       // nothing registered
        "C:\\Program Files\\Brovik Test\\record.exe \"%1\"",           // unquoted: cut at the first space
        "\"C:\\no such folder\\archiver.exe\" \"%1\"",                 // WinExec fails
        "\"C:\\Program Files\\Brovik Test\\record.exe",                // quote never closed at all
    };
    for (const char* registered : cases) {
        Register(registered);
        const char* what = registered ? registered : "(nothing registered)";
        std::string recorded, faults;
        EXPECT_FALSE(RunHandOff({{CatalogueText(MSG_ARCHIVER_MISSING), IDOK, false, "Brovik Self-Extractor"}},
                                recorded, faults))
            << what;
        EXPECT_EQ(faults, "") << what;
        EXPECT_EQ(recorded, "") << what;
    }
}

}  // namespace
