// The run seen from the dialog (the hooks of run_display.cpp): the abort question on a key press
// or a click between blocks, the meter positions, and the status line. A stand-in dialog window
// plays MainWindow, with a static control as status line and a recording window as meter.
#include "extraction_test.h"

#include <vector>

#include "archive/record_walker.h"
#include "base/own_header.h"
#include "base/shared_state.h"
#include "ui/control_ids.h"
#include "ui/meter.h"
#include "ui/run_display.h"

namespace {

std::vector<WPARAM> MeterPositions;

LRESULT CALLBACK RecordingMeter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == METER_SETPOS) MeterPositions.push_back(wParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

class DialogRun : public ExtractionTest {
protected:
    void SetUp() override {
        ExtractionTest::SetUp();
        static bool registered = false;
        if (!registered) {
            WNDCLASSA meterClass{};
            meterClass.lpfnWndProc = RecordingMeter;
            meterClass.hInstance = GetModuleHandleA(nullptr);
            meterClass.lpszClassName = "RecordingMeter";
            RegisterClassA(&meterClass);
            registered = true;
        }
        dialog_ = CreateWindowExA(0, "STATIC", "stand-in dialog", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr);
        status_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, dialog_,
                                  reinterpret_cast<HMENU>(IDC_STATUS_LINE), nullptr, nullptr);
        meter_ = CreateWindowExA(0, "RecordingMeter", "", WS_CHILD | WS_VISIBLE, 0, 30, 200, 20, dialog_,
                                 reinterpret_cast<HMENU>(IDC_METER), nullptr, nullptr);
        other_ = CreateWindowExA(0, "STATIC", "another window", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
        MeterPositions.clear();
    }
    void TearDown() override {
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
    std::string StatusText() {
        char text[300] = "";
        GetWindowTextA(status_, text, sizeof text);
        return text;
    }

    HWND dialog_ = nullptr, status_ = nullptr, meter_ = nullptr, other_ = nullptr;
};

const char kAbortQuestion[] = "Abort unzip operation?";

// one.txt is 5000 bytes: the poll after the first written block finds the queued key press.
TEST_F(DialogRun, YesToTheAbortQuestionEndsTheRunAfterTheBlock) {
    Prepare("one.exe");
    PostMessageA(dialog_, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(RUN_STOPPED, RunWithBoxes({{kAbortQuestion, IDYES}}));
    ASSERT_EQ(1u, seen_.size());
    EXPECT_EQ("question", seen_[0].icon);
    EXPECT_EQ(2u, seen_[0].buttons.size());
    EXPECT_EQ(2048u, ReadFileBytes(Out("one.txt")).size());   // as far as written
    EXPECT_NE(DosStamp(2021, 6, 15, 10, 20, 30), DosStampOf(Out("one.txt")));   // never stamped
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

// With a total of 1,000,000 bytes the meter first moves when BytesDone reaches 65536, to 6,
// then at most once per 64 KiB; positions never pass 100 and never go back.
TEST_F(DialogRun, MeterMovesOncePer64KiB) {
    Prepare("basic.exe");
    SfxHeader.totalUncompressed = 1000000;
    MeterVisible = true;
    EXPECT_EQ(0, RunWithBoxes({}));
    ASSERT_FALSE(MeterPositions.empty());
    EXPECT_EQ(6u, MeterPositions.front());
    EXPECT_EQ(305152u / 65536u, MeterPositions.size());   // BytesDone 305152: four repaints
    for (size_t i = 1; i < MeterPositions.size(); i++) EXPECT_LE(MeterPositions[i - 1], MeterPositions[i]);
    EXPECT_EQ((std::vector<WPARAM>{6, 13, 19, 26}), MeterPositions);
    EXPECT_EQ("", StatusText());   // the meter shows the entry itself
}

// Before the overwrite question the meter is brought up to date even below 64 KiB.
TEST_F(DialogRun, MeterIsUpdatedBeforeTheOverwriteQuestion) {
    ASSERT_EQ(0, Extract("one.exe"));
    Prepare("one.exe");
    SfxHeader.totalUncompressed = 0;   // nothing to unzip counts as complete
    MeterVisible = true;
    EXPECT_EQ(0, RunWithBoxes({{"File " + Out("one.txt") + " already exists.  Overwrite file?", IDNO}}));
    EXPECT_EQ(std::vector<WPARAM>{100}, MeterPositions);
}

TEST_F(DialogRun, StatusLineNamesTheEntryBeingWritten) {
    Prepare("two.exe");
    EXPECT_EQ(0, RunWithBoxes({}));
    EXPECT_EQ("Unzipping second.txt", StatusText());
    EXPECT_TRUE(MeterPositions.empty());   // the meter is not visible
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
