/*
 * Converts 96-DPI pixel sizes, font point sizes and the meter's edge to a given resolution; a dpi
 * of zero or below counts as 96.
 */
#include "ui/dpi_scale.h"

int ScaleToDpi(int pixels, int dpi) {
    if (dpi <= 0) dpi = BASE_DPI;
    // Adding half of 96 rounds to nearest: 3 pixels at 144 DPI give (432 + 48) / 96 = 5.
    int scaled = (pixels * dpi + BASE_DPI / 2) / BASE_DPI;
    return pixels >= 1 && scaled < 1 ? 1 : scaled;
}

int FontHeightForPoints(int points, int dpi) {
    if (dpi <= 0) dpi = BASE_DPI;
    return -(points * dpi / POINTS_PER_INCH);
}

int MeterEdgeExtra(int dpi) {
    enum { SYSTEM_EDGE = 2 };
    int extra = ScaleToDpi(SYSTEM_EDGE, dpi) - SYSTEM_EDGE;
    return extra > 0 ? extra : 0;
}
