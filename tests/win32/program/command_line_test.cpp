// ParseCommandLine wired to the stub: the catalogue's AUTO and NOAUTO words, AutoMode and
// DestinationFolder. The rules of the tail (and "-info") are table-tested natively in
// tests/native/logic/command_switch_test.cpp; "-info" is wired in tests/e2e/program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bytes.h"
#include "program/command_line.h"
#include "base/shared_state.h"
#include "tests/win32/harness/stub_setup.h"

namespace {

// One row: the tail given to ParseCommandLine, AutoMode before the call, and the AutoMode and
// DestinationFolder expected after it.
struct TailCase {
    const char* what;
    std::string tail;
    bool autoBefore;
    bool autoAfter;
    std::string folderAfter;  // DestinationFolder starts as "C:\\Config"
};

// Written into DestinationFolder before each case; rows that expect no change compare against it.
const std::string Kept = "C:\\Config";

class ParseCommandLineTest : public testing::TestWithParam<TailCase> {};

// Both globals are reset first because the previous case may have changed them. The tail is copied
// into a writable, null-terminated buffer because ParseCommandLine takes a non-const pointer.
TEST_P(ParseCommandLineTest, SetsAutoModeAndFolder) {
    winetest::PrepareStartupState();
    const TailCase& c = GetParam();
    AutoMode = c.autoBefore;
    CopyText(DestinationFolder, Kept.c_str(), sizeof DestinationFolder);
    std::vector<char> tail(c.tail.c_str(), c.tail.c_str() + c.tail.size() + 1);
    ParseCommandLine(tail.data());
    EXPECT_EQ(AutoMode, c.autoAfter) << c.what;
    EXPECT_EQ(std::string(DestinationFolder), c.folderAfter) << c.what;
}

// Longer than the 260 characters the folder receives: 300 x's go in and the first 260 come out.
const std::string Long300(300, 'x');

// Cases are named case0, case1 and so on, because the what strings hold spaces and quotes.
INSTANTIATE_TEST_SUITE_P(
    Tails, ParseCommandLineTest,
    testing::Values(
        TailCase{"AUTO without a folder keeps the configured one", " -auto", false, true, Kept},
        TailCase{"quoted folder", " -auto \"C:\\My Files\" -x", false, true, "C:\\My Files"},
        TailCase{"an empty quoted folder replaces the configured one", " -auto \"\"", false, true, ""},
        TailCase{"at most 260 characters are copied", " -auto " + Long300, false, true, Long300.substr(0, 260)},
        TailCase{"NOAUTO clears and leaves the folder", " /NOAUTO D:\\x", true, false, Kept},
        TailCase{"no switch leaves auto mode set", " C:\\folder", true, true, Kept},
        TailCase{"another word leaves auto mode clear", " -info", false, false, Kept}),
    [](const testing::TestParamInfo<TailCase>& info) { return "case" + std::to_string(info.index); });

}  // namespace
