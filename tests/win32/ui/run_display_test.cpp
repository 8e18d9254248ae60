// The run seen from the dialog (the hooks of run_display.cpp): the abort question on a key press
// or a click between blocks, and what the status line and the meter show, and when. A stand-in
// dialog window plays MainWindow, with recording windows as status line and meter; the display's
// clock is replaced where a test needs time to stand still or move by hand.
#include "extraction_test.h"

#include <vector>

#include "archive/record_walker.h"
#include "archive/run_hooks.h"
#include "base/errors.h"
#include "base/own_header.h"
#include "base/paths.h"
#include "base/shared_state.h"
#include "ui/control_ids.h"
#include "ui/meter.h"
#include "ui/run_display.h"

namespace {

// What the meter was told to show: its position and the entry its text named then.
struct MeterChange {
    WPARAM position;
    std::string entry;
    bool operator==(const MeterChange& other) const { return position == other.position && entry == other.entry; }
};
std::vector<MeterChange> MeterChanges;
std::vector<std::string> StatusTexts;   // every text the status line was given

LRESULT CALLBACK RecordingMeter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == METER_SETPOS) MeterChanges.push_back({wParam, FileNamePart(CurrentFileName)});
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK RecordingStatusLine(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) StatusTexts.push_back(reinterpret_cast<const char*>(lParam));
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterRecordingClass(const char* name, WNDPROC procedure) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
}

// The clock a test moves by hand: every reading advances it by ClockStep milliseconds (0: time
// stands still).
DWORD ClockNow, ClockStep;
DWORD HandClock() { return ClockNow += ClockStep; }

class DialogRun : public ExtractionTest {
protected:
    void SetUp() override {
        ExtractionTest::SetUp();
        static bool registered = false;
        if (!registered) {
            RegisterRecordingClass("RecordingMeter", RecordingMeter);
            RegisterRecordingClass("RecordingStatusLine", RecordingStatusLine);
            registered = true;
        }
        dialog_ = CreateWindowExA(0, "STATIC", "stand-in dialog", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr);
        status_ = CreateWindowExA(0, "RecordingStatusLine", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, dialog_,
                                  reinterpret_cast<HMENU>(IDC_STATUS_LINE), nullptr, nullptr);
        meter_ = CreateWindowExA(0, "RecordingMeter", "", WS_CHILD | WS_VISIBLE, 0, 30, 200, 20, dialog_,
                                 reinterpret_cast<HMENU>(IDC_METER), nullptr, nullptr);
        other_ = CreateWindowExA(0, "STATIC", "another window", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
        systemClock_ = RunDisplayClock;
        ClearRecords();
    }
    void TearDown() override {
        RunDisplayClock = systemClock_;
        MeterVisible = false;
        DestroyWindow(dialog_);
        DestroyWindow(other_);
        ExtractionTest::TearDown();
    }
    // Opens the fixture and prepares a run owned by the stand-in dialog.
    void Prepare(const char* fixture) {
        ASSERT_TRUE(OpenArchiveFile(FixturePath(fixture)));
        PrepareRun(destination_, false, "");
        MainWindow = dialog_;
    }
    // From now on the display's clock is moved by hand, step milliseconds per reading.
    void UseHandClock(DWORD step) {
        ClockNow = 1000;
        ClockStep = step;
        RunDisplayClock = HandClock;
    }
    void ClearRecords() {
        MeterChanges.clear();
        StatusTexts.clear();
    }
    std::string StatusText() {
        char text[300] = "";
        GetWindowTextA(status_, text, sizeof text);
        return text;
    }

    HWND dialog_ = nullptr, status_ = nullptr, meter_ = nullptr, other_ = nullptr;
    DWORD (*systemClock_)() = nullptr;
};

const char kAbortQuestion[] = "Abort unzip operation?";

// one.txt is 5000 bytes: the poll after the first written block finds the queued key press.
// The unfinished file is removed.
TEST_F(DialogRun, YesToTheAbortQuestionEndsTheRunAfterTheBlock) {
    Prepare("one.exe");
    PostMessageA(dialog_, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(RUN_STOPPED, RunWithBoxes({{kAbortQuestion, IDYES}}));
    ASSERT_EQ(1u, seen_.size());
    EXPECT_EQ("question", seen_[0].icon);
    EXPECT_EQ(2u, seen_[0].buttons.size());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(Out("one.txt").c_str()));
    EXPECT_EQ(0u, FilesDone);
}

TEST_F(DialogRun, NoToTheAbortQuestionGoesOn) {
    Prepare("one.exe");
    PostMessageA(dialog_, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(0, RunWithBoxes({{kAbortQuestion, IDNO}}));
    EXPECT_EQ(5000u, ReadFileBytes(Out("one.txt")).size());
    EXPECT_EQ(1u, FilesDone);
}

// Which queued messages raise the question: key presses and left clicks on the dialog or one of
// its controls; a character only when it comes with a released key; nothing aimed elsewhere.
struct PollCase {
    const char* what;
    int target;   // 0 dialog, 1 its status line, 2 another window
    UINT message;
    LPARAM lParam;
    bool asks;
};

const PollCase PollCases[] = {
    {"key on the dialog", 0, WM_KEYDOWN, 0, true},
    {"key on a control", 1, WM_KEYDOWN, 0, true},
    {"click on the dialog", 0, WM_LBUTTONDOWN, 0, true},
    {"double click on a control", 1, WM_LBUTTONDBLCLK, 0, true},
    {"click on the frame", 0, WM_NCLBUTTONDOWN, 0, true},
    {"list-box key", 0, WM_VKEYTOITEM, 0, true},
    {"character of a released key", 0, WM_CHAR, LPARAM(0x80000000), true},
    {"character of a pressed key", 0, WM_CHAR, 0, false},
    {"key on another window", 2, WM_KEYDOWN, 0, false},
    {"click on another window", 2, WM_LBUTTONDOWN, 0, false},
    {"right click on the dialog", 0, WM_RBUTTONDOWN, 0, false},
    {"mouse move", 0, WM_MOUSEMOVE, 0, false},
};

class AbortPoll : public DialogRun, public testing::WithParamInterface<PollCase> {};

TEST_P(AbortPoll, AsksOnlyForKeysAndClicksOnTheDialog) {
    const PollCase& c = GetParam();
    Prepare("one.exe");
    HWND targets[] = {dialog_, status_, other_};
    PostMessageA(targets[c.target], c.message, 0, c.lParam);
    std::vector<winetest::ExpectedBox> boxes;
    if (c.asks) boxes.push_back({kAbortQuestion, IDNO});
    EXPECT_EQ(0, RunWithBoxes(boxes)) << c.what;
    EXPECT_EQ(5000u, ReadFileBytes(Out("one.txt")).size());
}

INSTANTIATE_TEST_SUITE_P(Messages, AbortPoll, testing::ValuesIn(PollCases));

// Without a dialog nothing is asked, whatever is queued (a thread message has no window).
TEST_F(ExtractionTest, NoDialogNoQuestion) {
    ASSERT_TRUE(OpenArchiveFile(FixturePath("one.exe")));
    PrepareRun(destination_, false, "");
    PostThreadMessageA(GetCurrentThreadId(), WM_KEYDOWN, 0, 0);
    EXPECT_EQ(0, RunWithBoxes({}));
    MSG left;
    while (PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// basic.exe starts five entries with data (readme.txt, empty-deflated.txt, deep.txt, stored.bin,
// big file.txt; 305,152 bytes in full blocks). While the clock stands still the display changes
// once, for the first entry, whether the status line or the meter shows the run.
TEST_F(DialogRun, ClockStandingStillChangesTheDisplayOnce) {
    UseHandClock(0);
    Prepare("basic.exe");
    EXPECT_EQ(0, RunWithBoxes({}));
    EXPECT_EQ(std::vector<std::string>{"Unzipping readme.txt"}, StatusTexts);
    EXPECT_TRUE(MeterChanges.empty()) << "the meter is not visible";

    RemoveFolderTree(destination_);
    Prepare("basic.exe");
    SfxHeader.totalUncompressed = 305152;
    MeterVisible = true;
    ClearRecords();
    EXPECT_EQ(0, RunWithBoxes({}));
    EXPECT_EQ(std::vector<MeterChange>{(MeterChange{0, "readme.txt"})}, MeterChanges);
    EXPECT_TRUE(StatusTexts.empty()) << "the meter shows the entry itself";
}

// With every reading 50 ms after the one before, every change is due when it happens: the
// status line names every entry in turn, and the meter is set for every new entry and every new
// percentage, never twice for the same sight, up to 100 at the last block.
TEST_F(DialogRun, DueChangesShowEveryEntryAndPercentageOnce) {
    UseHandClock(50);
    Prepare("basic.exe");
    EXPECT_EQ(0, RunWithBoxes({}));
    EXPECT_EQ((std::vector<std::string>{"Unzipping readme.txt", "Unzipping empty-deflated.txt", "Unzipping deep.txt",
                                        "Unzipping stored.bin", "Unzipping big file.txt"}),
              StatusTexts);
    EXPECT_EQ("Unzipping big file.txt", StatusText());

    RemoveFolderTree(destination_);
    Prepare("basic.exe");
    SfxHeader.totalUncompressed = 305152;
    MeterVisible = true;
    ClearRecords();
    EXPECT_EQ(0, RunWithBoxes({}));
    ASSERT_GT(MeterChanges.size(), 50u);
    for (size_t i = 1; i < MeterChanges.size(); i++) {
        EXPECT_FALSE(MeterChanges[i - 1] == MeterChanges[i]) << "change " << i << " shows nothing new";
        EXPECT_LE(MeterChanges[i - 1].position, MeterChanges[i].position);
    }
    EXPECT_EQ((MeterChange{100, "big file.txt"}), MeterChanges.back());
    EXPECT_TRUE(StatusTexts.empty());
}

// However often the run reports, the display changes at most once per 50 ms of its clock (and
// once at the start); with the clock moving 7 ms a reading it does change as time goes on.
TEST_F(DialogRun, ChangesFollowTheClock) {
    UseHandClock(7);
    Prepare("basic.exe");
    SfxHeader.totalUncompressed = 305152;
    MeterVisible = true;
    EXPECT_EQ(0, RunWithBoxes({}));
    DWORD elapsed = ClockNow - 1000;
    EXPECT_LE(MeterChanges.size(), elapsed / 50 + 1) << elapsed << " ms";
    EXPECT_GE(MeterChanges.size(), 5u) << elapsed << " ms";
}

// A box about to show brings the display up to date at once, however still the clock stands. In
// the second run of basic.exe every file asks before it is replaced (readme.txt, empty.txt,
// empty-deflated.txt, deep.txt, stored.bin, big file.txt): each question shows the entry started
// before it, which the standing clock had held back.
TEST_F(DialogRun, QuestionShowsWhatWasHeldBack) {
    ASSERT_EQ(0, Extract("basic.exe"));
    UseHandClock(0);
    Prepare("basic.exe");
    ClearRecords();
    std::vector<winetest::ExpectedBox> yes(6, {"File ", IDYES, true});
    EXPECT_EQ(0, RunWithBoxes(yes));
    EXPECT_EQ((std::vector<std::string>{"Unzipping readme.txt", "Unzipping empty-deflated.txt", "Unzipping deep.txt",
                                        "Unzipping stored.bin"}),
              StatusTexts);
}

// The meter before the overwrite question: the question's entry (two.exe: first.txt, second.txt;
// nothing written yet, so 0 %).
TEST_F(DialogRun, QuestionBringsTheMeterUpToDate) {
    ASSERT_EQ(0, Extract("two.exe"));
    UseHandClock(0);
    Prepare("two.exe");
    MeterVisible = true;
    ClearRecords();
    EXPECT_EQ(0, RunWithBoxes({{"File " + Out("first.txt") + " already exists.  Overwrite file?", IDYES},
                               {"File " + Out("second.txt") + " already exists.  Overwrite file?", IDYES}}));
    EXPECT_EQ((std::vector<MeterChange>{{0, "first.txt"}, {0, "second.txt"}}), MeterChanges);
}

// An error of the output side shows over the entry it is about: lying_stored.zip's second entry
// is damaged after the first (good.txt) has been shown, with the clock standing still.
TEST_F(DialogRun, OutputErrorShowsItsEntry) {
    UseHandClock(0);
    Prepare("lying_stored.zip");
    EXPECT_EQ(2, RunWithBoxes({ErrorBox(kDamaged)}));
    EXPECT_EQ((std::vector<std::string>{"Unzipping good.txt", "Unzipping lying.txt"}), StatusTexts);
}

// Every box of a run, the input side's errors included, shows over the display as it stands when
// the Unzip command has set BoxComing: cut_second.zip's second entry (stored) ends in a read
// error after the first has been shown, with the clock standing still.
TEST_F(DialogRun, ReadErrorShowsItsEntry) {
    UseHandClock(0);
    Prepare("cut_second.zip");
    BoxComing = ReportBoxComing;
    EXPECT_EQ(2, RunWithBoxes({ErrorBox(ReadErrorText(2))}));
    BoxComing = nullptr;
    EXPECT_EQ((std::vector<std::string>{"Unzipping first.txt", "Unzipping second.txt"}), StatusTexts);
}

// A dialog without status line or meter (before they exist) is left alone.
TEST_F(DialogRun, DialogWithoutItsControls) {
    DestroyWindow(status_);
    DestroyWindow(meter_);
    Prepare("basic.exe");
    SfxHeader.totalUncompressed = 1000000;
    EXPECT_EQ(0, RunWithBoxes({}));
    EXPECT_EQ(6u, FilesDone);
}

}  // namespace
