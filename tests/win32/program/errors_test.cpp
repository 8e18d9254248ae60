// The error convention and the box helpers: what the user sees and where control goes.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/recovery.h"
#include "base/shared_state.h"
#include "tests/win32/harness/box_answerer.h"
#include "tests/win32/harness/recovery_call.h"

using winetest::BoxAnswerer;
using winetest::CallWithRecoveryPoint;

namespace {

// FatalError must never return to its caller: the recovery point receives 2, and cameBack stays
// false because the line after the call never runs.
TEST(FatalError, ShowsAnErrorBoxAndReturnsCode2) {
    BoxAnswerer boxes({{"Something failed", IDOK}});
    bool cameBack = false;
    EXPECT_EQ(CallWithRecoveryPoint([&] {
                  FatalError("Something failed");
                  cameBack = true;
              }),
              2);
    EXPECT_FALSE(cameBack);
    // Finish returns an empty string only when the boxes shown matched the expected list, and
    // ASSERT stops the test before Seen()[0] is read if no box appeared.
    ASSERT_EQ(boxes.Finish(), "");
    winetest::BoxSeen box = boxes.Seen()[0];
    EXPECT_EQ(box.title, "Brovik Self-Extractor");
    EXPECT_EQ(box.icon, "error");
    ASSERT_EQ(box.buttons.size(), 1u);
    EXPECT_EQ(box.buttons[0].id, IDOK);
}

TEST(HeaderCorrupt, ShowsTheFixedText) {
    BoxAnswerer boxes({{"Brovik Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error", IDOK}});
    EXPECT_EQ(CallWithRecoveryPoint([] { HeaderCorrupt(); }), 2);
    EXPECT_EQ(boxes.Finish(), "");
}

// An empty expectation list makes any box a failure, so ReturnToRecoveryPoint must deliver its
// argument, 1 or 2 alike, without showing anything.
TEST(ReturnToRecoveryPoint, DeliversTheCodeWithoutABox) {
    BoxAnswerer boxes({});
    EXPECT_EQ(CallWithRecoveryPoint([] { ReturnToRecoveryPoint(1); }), 1);
    EXPECT_EQ(CallWithRecoveryPoint([] { ReturnToRecoveryPoint(2); }), 2);
    EXPECT_EQ(boxes.Finish(), "");
}

// Each case pairs the warn flag with the icon it should give: false gives no icon and true the
// warning icon, while only IDOK yields true.
TEST(AskOkCancel, TrueExactlyForOk) {
    struct {
        bool warn;
        int press;
        bool answer;
        const char* icon;
    } cases[] = {
        {false, IDOK, true, "none"},
        {false, IDCANCEL, false, "none"},
        {true, IDOK, true, "warning"},
        {true, IDCANCEL, false, "warning"},
    };
    for (const auto& c : cases) {
        BoxAnswerer boxes({{"Insert the disk", c.press}});
        EXPECT_EQ(AskOkCancel("Insert the disk", c.warn), c.answer);
        ASSERT_EQ(boxes.Finish(), "");
        winetest::BoxSeen box = boxes.Seen()[0];
        EXPECT_EQ(box.title, "Brovik Self-Extractor");
        EXPECT_EQ(box.icon, c.icon);
        ASSERT_EQ(box.buttons.size(), 2u);
        EXPECT_EQ(box.buttons[0].id, IDOK);
        EXPECT_EQ(box.buttons[1].id, IDCANCEL);
    }
}

}  // namespace
