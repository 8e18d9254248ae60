// The password prompt, answered from a second thread the way a person types and clicks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "base/shared_state.h"
#include "tests/win32/harness/box_reader.h"
#include "tests/win32/ui/ui_setup.h"
#include "ui/control_ids.h"
#include "ui/password_dialog.h"

namespace {

const char PasswordTitle[] = "Brovik Self-Extractor - Password";

// Runs the prompt while `answer` acts on its dialog from another thread; returns the prompt's
// result. Fails the test when no dialog appears.
bool PromptAndAnswer(const std::function<void(HWND)>& answer) {
    // Set by the answering thread and read here only after join.
    std::atomic<bool> seen{false};
    std::thread person([&] {
        // If no dialog appears within WaitForDialog's wait, the thread ends without answering and
        // `seen` stays false, failing the check below.
        HWND dialog = WaitForDialog(PasswordTitle);
        if (!dialog) return;
        seen = true;
        answer(dialog);
    });
    // Blocks in the dialog until the answering thread presses a button that closes it; an answer
    // that leaves the dialog open keeps this call from returning.
    bool result = PromptForPassword(0);
    // Joined before `seen` is read and before the captures of `answer` go out of scope.
    person.join();
    EXPECT_TRUE(seen) << "no password dialog";
    return result;
}

void Type(HWND dialog, const std::string& text) {
    // Sets the field's text in one message rather than through keystrokes, so the field's own
    // length limit decides what is kept.
    SendDlgItemMessageA(dialog, IDC_PASSWORD_FIELD, WM_SETTEXT, 0, (LPARAM)text.c_str());
}

class PasswordDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareUiState();
        // Each test starts with no stored password, which the null checks on StoredPassword rely
        // on.
        ForgetStoredPassword();
        PasswordNeeded = true;
        FarEastFont = 0;
    }
    void TearDown() override {
        ForgetStoredPassword();
        PasswordNeeded = false;
    }
};

TEST_F(PasswordDialogTest, NotNeededShowsNothing) {
    PasswordNeeded = false;
    std::atomic<bool> done{false}, appeared{false};
    // Polls in 20 ms waits until the prompt returns, and cancels any dialog that does show so a
    // wrongly opened prompt cannot hang the test.
    std::thread watcher([&] {
        while (!done) {
            HWND dialog = WaitForDialog(PasswordTitle, 20);
            if (dialog) {
                appeared = true;
                winetest::PressButton(dialog, IDCANCEL);
            }
        }
    });
    EXPECT_TRUE(PromptForPassword(0));
    done = true;
    watcher.join();
    EXPECT_FALSE(appeared);
    EXPECT_EQ(StoredPassword, nullptr);
}

TEST_F(PasswordDialogTest, KeepsTheFirst254TypedCharacters) {
    std::string typed;
    // Letters cycle a to z, so a cut at 254 shows as the exact prefix.
    for (int i = 0; i < 300; i++) typed += (char)('a' + i % 26);
    EXPECT_TRUE(PromptAndAnswer([&](HWND dialog) {
        Type(dialog, typed);
        winetest::PressButton(dialog, IDOK);
    }));
    ASSERT_NE(StoredPassword, nullptr);
    EXPECT_EQ(std::string(StoredPassword), typed.substr(0, 254));
}

TEST_F(PasswordDialogTest, EmptyOkStaysOpenAndCancelKeepsThePassword) {
    EXPECT_TRUE(PromptAndAnswer([](HWND dialog) {
        Type(dialog, "first");
        winetest::PressButton(dialog, IDOK);
    }));
    std::atomic<bool> stayedOpen{false};
    EXPECT_FALSE(PromptAndAnswer([&](HWND dialog) {
        winetest::PressButton(dialog, IDOK);  // empty field
        // Gives a dialog that would close on an empty OK time to do so before its visibility is
        // read.
        Sleep(300);
        stayedOpen = IsWindowVisible(dialog) != 0;
        Type(dialog, "typed but cancelled");
        winetest::PressButton(dialog, IDCANCEL);
    }));
    EXPECT_TRUE(stayedOpen);
    ASSERT_NE(StoredPassword, nullptr);
    EXPECT_STREQ(StoredPassword, "first");

    EXPECT_TRUE(PromptAndAnswer([](HWND dialog) {
        Type(dialog, "second");
        winetest::PressButton(dialog, IDOK);
    }));
    EXPECT_STREQ(StoredPassword, "second");
}

TEST_F(PasswordDialogTest, FarEastFontGoesToTheFieldOnly) {
    FarEastFont = CreateFontA(14, 0, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0x12, PROOF_QUALITY, VARIABLE_PITCH, "Helv");
    HFONT fieldFont = 0, textFont = 0;
    PromptAndAnswer([&](HWND dialog) {
        fieldFont = (HFONT)SendDlgItemMessageA(dialog, IDC_PASSWORD_FIELD, WM_GETFONT, 0, 0);
        textFont = (HFONT)SendDlgItemMessageA(dialog, IDC_PASSWORD_TEXT, WM_GETFONT, 0, 0);
        winetest::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(fieldFont, FarEastFont);
    EXPECT_NE(textFont, FarEastFont);
    DeleteObject(FarEastFont);
    FarEastFont = 0;
}

}  // namespace
