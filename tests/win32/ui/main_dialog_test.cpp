// The main dialog created in-process from its packed template, as start-up shows it: what its
// initialisation sets up under each configuration, and the delayed switch to the meter.
// Running the Unzip command itself is left to the end-to-end tests, which drive the real program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/catalogue.h"
#include "base/own_header.h"
#include "base/shared_state.h"
#include "tests/win32/ui/ui_setup.h"
#include "tests/win32/harness/box_answerer.h"
#include "ui/control_ids.h"
#include "ui/poll_abort.h"
#include "ui/run_display.h"
#include "archive/record_walker.h"

namespace {

class MainDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareUiState();
        std::strcpy(SelfPath, "C:\\downloads\\setup.exe");
        std::strcpy(DestinationFolder, "C:\\given");
        Caption[0] = 0;
        SfxHeader.flags = 0;
        FarEastFont = 0;
        OverwriteWithoutPrompt = false;
        AutoMode = false;
        VersionAtLeast4 = true;
        SetShellFunctions(true);
    }
    void TearDown() override {
        if (dialog) DestroyWindow(dialog);
        MainWindow = 0;
        SetShellFunctions(false);
        SfxHeader.flags = 0;
        SfxHeader.totalUncompressed = 0;
        RunBusy = false;
        MeterVisible = false;
    }
    // The dialog only checks that the shell functions exist; Browse is not pressed here.
    static void* WINAPI NoBrowse(void*) {
        ADD_FAILURE() << "Browse ran";
        return 0;
    }
    static HRESULT WINAPI NoMalloc(void**) {
        ADD_FAILURE() << "Browse ran";
        return E_FAIL;
    }
    static BOOL WINAPI NoPath(const void*, char*) {
        ADD_FAILURE() << "Browse ran";
        return FALSE;
    }
    static void SetShellFunctions(bool present) {
        ShellBrowseForFolder = present ? NoBrowse : 0;
        ShellGetMalloc = present ? NoMalloc : 0;
        ShellPathFromIdList = present ? NoPath : 0;
    }
    void Open(bool visible = false) {
        dialog = CreateMainDialog(visible);
        ASSERT_NE(dialog, nullptr);
    }
    std::string Text(int id) { return TextOf(GetDlgItem(dialog, id)); }
    bool Visible(int id) { return HasVisibleStyle(GetDlgItem(dialog, id)); }

    HWND dialog = 0;
};

std::string Intro(const char* name) {
    char text[500];
    wsprintfA(text, CatalogueText(MSG_INTRO), name);
    return text;
}

TEST_F(MainDialogTest, InitialisesControlsAndState) {
    OverwriteWithoutPrompt = true;
    RunBusy = true;
    Open();
    EXPECT_EQ(MainWindow, dialog);
    EXPECT_EQ(Text(IDC_FOLDER_FIELD), "C:\\given");
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_OVERWRITE), (UINT)BST_CHECKED);
    EXPECT_FALSE(Visible(IDC_METER));
    EXPECT_FALSE(Visible(IDC_RESERVED_CHECK));
    EXPECT_TRUE(Visible(IDC_STATUS_LINE));
    EXPECT_EQ(Text(IDC_STATUS_LINE), "");
    EXPECT_FALSE(RunBusy);
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_FOLDER_FIELD, EM_GETLIMITTEXT, 0, 0), 260);
    // The dialog sits in the middle of the screen.
    RECT frame;
    GetWindowRect(dialog, &frame);
    EXPECT_NEAR(frame.left + frame.right, GetSystemMetrics(SM_CXSCREEN), 1);
    EXPECT_NEAR(frame.top + frame.bottom, GetSystemMetrics(SM_CYSCREEN), 1);
}

struct TitleCase {
    const char* what;
    const char* fileName;
    uint32_t flags;
    const char* caption;
    std::string title;
    bool introNamesFile;
};

TEST_F(MainDialogTest, TitleAndIntroFollowTheFileNameAndCaption) {
    const char* name24 = "twenty-four-chars-ab.exe";
    const char* name25 = "twenty-five-chars-abc.exe";
    ASSERT_EQ(std::strlen(name24), 24u);
    ASSERT_EQ(std::strlen(name25), 25u);
    const TitleCase cases[] = {
        {"a short name", "setup.exe", 0, "", "Brovik Self-Extractor - setup.exe", true},
        {"24 characters still fit the intro", name24, 0, "", std::string("Brovik Self-Extractor - ") + name24, true},
        {"25 characters do not; the title keeps the whole name", name25, 0, "",
         std::string("Brovik Self-Extractor - ") + name25, false},
        {"the caption as title", "setup.exe", SFX_CAPTION_TITLE, "My App 2.0", "My App 2.0", true},
        {"an empty caption as title", "setup.exe", SFX_CAPTION_TITLE, "", "Setup", true},
        {"a caption without the title flag", "setup.exe", SFX_CAPTION, "My App", "Brovik Self-Extractor - setup.exe",
         true},
    };
    for (const TitleCase& c : cases) {
        std::strcpy(SelfPath, (std::string("C:\\downloads\\") + c.fileName).c_str());
        SfxHeader.flags = c.flags;
        std::strcpy(Caption, c.caption);
        Open();
        EXPECT_EQ(TextOf(dialog), c.title) << c.what;
        EXPECT_EQ(Text(IDC_INTRO_TEXT), Intro(c.introNamesFile ? c.fileName : CatalogueText(MSG_THIS_FILE))) << c.what;
        DestroyWindow(dialog);
        dialog = 0;
    }
}

TEST_F(MainDialogTest, ChoosesTheInitialFolder) {
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof current, current);
    std::strcpy(DestinationFolder, ".");
    Open();
    EXPECT_EQ(Text(IDC_FOLDER_FIELD), current) << "\".\" is the program's own folder, the current one";
    DestroyWindow(dialog);

    DestinationFolder[0] = 0;
    SetEnvironmentVariableA("TMP", "C:\\from-tmp\\");
    Open();
    EXPECT_EQ(Text(IDC_FOLDER_FIELD), "C:\\from-tmp") << "nothing configured: the default folder";
}

TEST_F(MainDialogTest, BrowseNeedsAllShellFunctionsAndVersion4) {
    struct {
        bool functions, version4, browse;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const auto& c : cases) {
        SetShellFunctions(c.functions);
        VersionAtLeast4 = c.version4;
        Open();
        EXPECT_EQ(GetDlgItem(dialog, IDC_BROWSE_BUTTON) != 0, c.browse);
        DestroyWindow(dialog);
        dialog = 0;
    }
}

TEST_F(MainDialogTest, FarEastFontGoesToIntroAndStatusOnly) {
    FarEastFont = CreateFontA(14, 0, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0x12, PROOF_QUALITY, VARIABLE_PITCH, "Helv");
    ASSERT_NE(FarEastFont, nullptr);
    Open();
    auto fontOf = [&](int id) { return (HFONT)SendDlgItemMessageA(dialog, id, WM_GETFONT, 0, 0); };
    EXPECT_EQ(fontOf(IDC_INTRO_TEXT), FarEastFont);
    EXPECT_EQ(fontOf(IDC_STATUS_LINE), FarEastFont);
    for (int id : {(int)IDC_FOLDER_LABEL, (int)IDC_FOLDER_FIELD, (int)IDC_OVERWRITE, IDOK, (int)IDC_BROWSE_BUTTON})
        EXPECT_NE(fontOf(id), FarEastFont) << id;
    DestroyWindow(dialog);
    dialog = 0;
    DeleteObject(FarEastFont);
    FarEastFont = 0;
}

// The timer tick decides once whether a run still in progress switches to the meter.
struct TickCase {
    const char* what;
    WPARAM timer;
    bool busy;
    uint32_t done, total;
    bool meter;
};

TEST_F(MainDialogTest, TimerShowsTheMeterForARunLessThanAThirdDone) {
    const TickCase cases[] = {
        {"a run just started", IDT_METER, true, 0, 300, true},
        {"just under a third", IDT_METER, true, 99, 300, true},
        {"a third done keeps the status line", IDT_METER, true, 100, 300, false},
        {"a finished run", IDT_METER, false, 0, 300, false},
        {"another timer", IDT_METER + 1, true, 0, 300, false},
    };
    for (const TickCase& c : cases) {
        Open();
        RunBusy = c.busy;
        BytesDone = c.done;
        SfxHeader.totalUncompressed = c.total;
        MeterVisible = false;
        SendMessageA(dialog, WM_TIMER, c.timer, 0);
        EXPECT_EQ(Visible(IDC_METER), c.meter) << c.what;
        EXPECT_EQ(MeterVisible, c.meter) << c.what;
        EXPECT_EQ(Visible(IDC_STATUS_LINE), !c.meter) << c.what;
        DestroyWindow(dialog);
        dialog = 0;
    }
}

TEST_F(MainDialogTest, TimerWaitsWhileAQuestionIsOpen) {
    Open(true);  // a question needs an active owner
    RunBusy = true;
    BytesDone = 0;
    SfxHeader.totalUncompressed = 300;
    // A popup owned by the dialog, active as a question box of the run would be.
    HWND question = CreateWindowA("STATIC", "question", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, dialog, 0, 0, 0);
    SetActiveWindow(question);
    ASSERT_EQ(GetLastActivePopup(dialog), question);
    SendMessageA(dialog, WM_TIMER, IDT_METER, 0);
    EXPECT_FALSE(Visible(IDC_METER));
    DestroyWindow(question);
    SetActiveWindow(dialog);
    SendMessageA(dialog, WM_TIMER, IDT_METER, 0);
    EXPECT_TRUE(Visible(IDC_METER));
}

}  // namespace

namespace {

// During a run every way of closing the window asks the abort question instead of ending the
// dialog behind the run's back: Yes leaves the stop for the run to take at its next block, No
// goes on; the dialog stays either way. Between runs Close ends the dialog as before.
struct CloseCase {
    const char* what;
    UINT message;
    WPARAM wParam;
};

const CloseCase CloseCases[] = {
    {"Alt+F4 or the title bar's Close", WM_SYSCOMMAND, SC_CLOSE},
    {"WM_CLOSE from the taskbar", WM_CLOSE, 0},
    {"a posted Close command", WM_COMMAND, IDCANCEL},
};

TEST_F(MainDialogTest, ClosingDuringARunAsksWhetherToStop) {
    Open();   // not shown: the box answerer would take a shown dialog for a box
    for (const CloseCase& c : CloseCases) {
        for (int answer : {IDNO, IDYES}) {
            RunBusy = true;
            StopConfirmed = false;
            winetest::BoxAnswerer boxes({{"Abort unzip operation?", answer}});
            PostMessageA(dialog, c.message, c.wParam, 0);
            bool stop = PollAbort();
            EXPECT_EQ("", boxes.Finish()) << c.what;
            EXPECT_EQ(answer == IDYES, stop) << c.what;
            EXPECT_TRUE(IsWindow(dialog)) << c.what << ": the dialog must outlive the run";
        }
    }
    RunBusy = false;
    StopConfirmed = false;
}

}  // namespace
