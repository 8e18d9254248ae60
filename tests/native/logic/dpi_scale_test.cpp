// The pixel sizes the dialogs compute for the display's resolution (ui/dpi_scale.cpp), at the
// four resolutions Windows offers (100, 125, 150, 200 %) and at the edges.
#include <gtest/gtest.h>

#include "ui/dpi_scale.h"

namespace {

TEST(DpiScale, SizesAtTheUsualResolutions) {
    struct {
        int dpi;
        int farEastFont;    // 14 px at 96 DPI
        int meterFont;      // lfHeight of 6 points
        int meterEdgeExtra; // pixels inside the system's 2-pixel edge
    } const rows[] = {
        {96, 14, -8, 0},
        {120, 18, -10, 1},   // 17.5 rounds up; so does a 2.5-pixel edge
        {144, 21, -12, 1},
        {192, 28, -16, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.dpi);
        EXPECT_EQ(r.farEastFont, ScaleToDpi(14, r.dpi));
        EXPECT_EQ(r.meterFont, FontHeightForPoints(6, r.dpi));
        EXPECT_EQ(r.meterEdgeExtra, MeterEdgeExtra(r.dpi));
    }
}

TEST(DpiScale, EdgesKeepSizesUsable) {
    EXPECT_EQ(ScaleToDpi(14, 0), 14);          // resolution unknown: as at 96 DPI
    EXPECT_EQ(FontHeightForPoints(6, 0), -8);
    EXPECT_EQ(ScaleToDpi(1, 48), 1);           // below 96 DPI a 1-pixel size stays 1
    EXPECT_EQ(ScaleToDpi(0, 192), 0);          // nothing stays nothing
    EXPECT_EQ(MeterEdgeExtra(288), 4);         // 300 %: a 6-pixel edge
    EXPECT_EQ(MeterEdgeExtra(72), 0);          // below 96 DPI the system's edge stays
    EXPECT_EQ(ScaleToDpi(14, 72), 11);         // 10.5 rounds up
}

}  // namespace
