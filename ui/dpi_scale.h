// Sizes of the dialogs' pixel-drawn parts at the display's resolution. The dialogs themselves
// are laid out in dialog units, which Windows scales with the system font; what the stub draws
// or sizes in pixels (the meter's frame and lettering, the far-eastern font) follows the
// resolution here, so that it keeps its proportions at 120, 144 or 192 DPI (the manifest makes
// the program DPI-aware, so Windows no longer stretches it as a bitmap). No Windows header: the
// sizes are tested natively.
#pragma once

enum { BASE_DPI = 96, POINTS_PER_INCH = 72 };

// pixels at 96 DPI, scaled to dpi and rounded to the nearest pixel (halves up); never below 1
// for a size of at least 1. A dpi of 0 (unknown) counts as 96.
int ScaleToDpi(int pixels, int dpi);

// The height of a font of the given point size at dpi, as LOGFONT's lfHeight: negative, the
// character height without internal leading.
int FontHeightForPoints(int points, int dpi);

// The meter's edge: a bordered control in a dialog with the 3-D look (DS_3DLOOK) gets a sunken
// edge of 2 pixels at every resolution. Scaled, it is ScaleToDpi(2, dpi) pixels; this is what
// the meter adds inside its client area to reach that (0 at 96 DPI).
int MeterEdgeExtra(int dpi);
