// Silent mode's boxes: no box shows; the text goes to the standard error handle as one line,
// a box with OK alone answers OK and a question ends the run with code 2. The handle is the
// test's own file, set with SetStdHandle as an inherited redirection would set it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/error_line.h"
#include "base/errors.h"
#include "base/shared_state.h"
#include "scratch_file.h"
#include "tests/win32/harness/box_answerer.h"
#include "tests/win32/harness/recovery_call.h"

using winetest::BoxAnswerer;
using winetest::CallWithRecoveryPoint;

namespace {

// Standard error redirected to a scratch file for the test's lifetime; silent mode on.
class SilentStandardError : public testing::Test {
protected:
    void SetUp() override {
        path_ = ScratchPath("stderr.txt");
        file_ = CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file_, INVALID_HANDLE_VALUE);
        saved_ = GetStdHandle(STD_ERROR_HANDLE);
        SetStdHandle(STD_ERROR_HANDLE, file_);
        SilentMode = true;
    }
    void TearDown() override {
        SilentMode = false;
        SetStdHandle(STD_ERROR_HANDLE, saved_);
        CloseHandle(file_);
        DeleteFileA(path_.c_str());
    }
    std::string Written() {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string path_;
    HANDLE file_ = INVALID_HANDLE_VALUE, saved_ = nullptr;
};

TEST_F(SilentStandardError, LineBreaksBecomeSpacesAndEveryLineEnds) {
    const std::string longText(300, 'x');   // longer than one chunk of the writer
    WriteErrorLine("one\ntwo\r\nthree\rfour");
    WriteErrorLine("");
    WriteErrorLine(longText.c_str());
    EXPECT_EQ(Written(), "one two three four\r\n\r\n" + longText + "\r\n");
}

TEST_F(SilentStandardError, BoxesWriteLinesAndQuestionsEndTheRun) {
    BoxAnswerer boxes({});   // no box may appear
    EXPECT_EQ(ShowBox("Done.\nAll of it.", MB_OK), IDOK);
    bool cameBack = false;
    EXPECT_EQ(CallWithRecoveryPoint([&] {
                  FatalError("Can't create output file: x");
                  cameBack = true;
              }),
              2);
    for (UINT question : {MB_YESNO, MB_YESNOCANCEL, MB_OKCANCEL, MB_ABORTRETRYIGNORE, MB_RETRYCANCEL}) {
        EXPECT_EQ(CallWithRecoveryPoint([&] {
                      ShowBox("Insert disk 2", question | MB_ICONQUESTION);
                      cameBack = true;
                  }),
                  2)
            << question;
    }
    EXPECT_FALSE(cameBack);
    EXPECT_EQ(boxes.Finish(), "");
    std::string expected = "Done. All of it.\r\nCan't create output file: x\r\n";
    for (int i = 0; i < 5; ++i) expected += "Insert disk 2\r\n";
    EXPECT_EQ(Written(), expected);
}

TEST(SilentWithoutStandardError, WritesNothingAndShowsNothing) {
    HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
    BoxAnswerer boxes({});
    SilentMode = true;
    for (HANDLE none : {HANDLE(nullptr), INVALID_HANDLE_VALUE}) {
        SetStdHandle(STD_ERROR_HANDLE, none);
        EXPECT_EQ(ShowBox("Nobody reads this", MB_OK), IDOK);
        EXPECT_EQ(CallWithRecoveryPoint([] { AskOkCancel("Nobody answers this", false); }), 2);
    }
    SilentMode = false;
    SetStdHandle(STD_ERROR_HANDLE, saved);
    EXPECT_EQ(boxes.Finish(), "");
}

}  // namespace
