// The "Meter" control: a horizontal bar filled to position/range with "Unzipping <name>" centred
// across it; where the bar has passed, the text is drawn in inverted colours.
//
// State in the window's extra bytes: two 16-bit words, the range at index 0 and the position at
// index 2 (values keep only their low 16 bits; the position is not clamped to the range), and at
// index 4 the meter's font, made at its first paint and deleted with the window.
// The control paints its whole client area with two opaque, clipped text draws (filled part,
// then the rest), so the class has no background brush and never erases. Above 96 DPI an inner
// edge in the sunken edge's own colours (dark at the top and left, light at the bottom and right)
// thickens the system's 2-pixel edge to its scaled width, and the bar and the text fill what is
// inside it; the font follows the resolution too (dpi_scale.h).
#include "ui/meter.h"

#include <stdint.h>

#include "ui/dpi_scale.h"
#include "ui/run_display.h"
#include "base/bytes.h"

namespace {

enum {
    RANGE_WORD = 0,
    POSITION_WORD = 2,
    FONT_LONG = 4,
    METER_WINDOW_BYTES = 8,
    METER_START_RANGE = 100,
    METER_START_POSITION = 50,
    METER_TEXT_BUFFER = 300,       // "Unzipping " and a file name of up to 263 characters
    METER_FONT_POINTS = 6,
};

const char MeterClassName[] = "Meter";

// Stores a word and repaints at once: the run that moves the meter does not return to a
// message loop between updates.
LRESULT StoreWord(HWND meter, int index, WPARAM value) {
    SetWindowWord(meter, index, (WORD)value);
    InvalidateRect(meter, 0, FALSE);
    UpdateWindow(meter);
    return 0;
}

// A 6-point font for the vertical resolution of the paint context, which is the display's own (a
// separate display context cost milliseconds under Wine).
HFONT CreateMeterFont(HDC paintContext) {
    int pixelsPerInch = GetDeviceCaps(paintContext, LOGPIXELSY);
    LOGFONTA font;
    FillBytes(&font, 0, sizeof font);
    font.lfHeight = FontHeightForPoints(METER_FONT_POINTS, pixelsPerInch);
    font.lfCharSet = SHIFTJIS_CHARSET;
    CopyText(font.lfFaceName, "MS Sans Serif", sizeof font.lfFaceName);
    return CreateFontIndirectA(&font);
}

// The meter's font, made once: a run repaints the meter hundreds of times.
HFONT MeterFont(HWND meter, HDC paintContext) {
    HFONT font = (HFONT)(INT_PTR)GetWindowLongA(meter, FONT_LONG);
    if (font == 0) {
        font = CreateMeterFont(paintContext);
        SetWindowLongA(meter, FONT_LONG, (LONG)(INT_PTR)font);
    }
    return font;
}

// Floor of n / 4 for a possibly negative n (a text taller than the control).
int QuarterRoundedDown(int n) { return n >= 0 ? n / 4 : -((-n + 3) / 4); }

void DrawPart(HDC dc, int x, int y, const RECT& inside, int left, int right, const char* text, int length) {
    RECT part = {left, inside.top, right, inside.bottom};
    ExtTextOutA(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &part, text, length, 0);
}

// Fills a rectangle with colour: an opaque draw of no text, as the rest of the painting does.
void FillWithColour(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    RECT area = {left, top, right, bottom};
    SetBkColor(dc, colour);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &area, "", 0, 0);
}

// The inner edge inside the client area, thickness pixels wide (none at 0), continuing the
// sunken edge's inner ring; returns what is left for the bar.
RECT DrawInnerEdge(HDC dc, const RECT& client, int thickness) {
    RECT inside = {client.left + thickness, client.top + thickness, client.right - thickness, client.bottom - thickness};
    if (thickness <= 0 || inside.right <= inside.left || inside.bottom <= inside.top) return client;
    COLORREF dark = GetSysColor(COLOR_3DDKSHADOW), light = GetSysColor(COLOR_3DLIGHT);
    FillWithColour(dc, client.left, client.top, client.right, inside.top, dark);          // top
    FillWithColour(dc, client.left, inside.top, inside.left, client.bottom, dark);        // left
    FillWithColour(dc, inside.left, inside.bottom, client.right, client.bottom, light);   // bottom
    FillWithColour(dc, inside.right, inside.top, client.right, inside.bottom, light);     // right
    return inside;
}

void PaintMeter(HWND meter) {
    uint32_t range = (WORD)GetWindowWord(meter, RANGE_WORD);
    uint32_t position = (WORD)GetWindowWord(meter, POSITION_WORD);
    if (range == 0) {
        range = 1;
        position = 0;
    }
    char text[METER_TEXT_BUFFER];
    FormatEntryStatus(text);
    int length = (int)TextLength(text);

    PAINTSTRUCT paint;
    HDC dc = BeginPaint(meter, &paint);
    HFONT font = MeterFont(meter, dc);
    HGDIOBJ previousFont = font ? SelectObject(dc, font) : 0;
    SetTextAlign(dc, TA_CENTER | TA_TOP);

    RECT client;
    GetClientRect(meter, &client);
    RECT inside = DrawInnerEdge(dc, client, MeterEdgeExtra(GetDeviceCaps(dc, LOGPIXELSY)));
    int width = inside.right - inside.left, height = inside.bottom - inside.top;
    int filled = inside.left + (int32_t)(width * (int32_t)position) / (int32_t)range;

    SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SIZE extent;
    bool measured = GetTextExtentPoint32A(dc, "X", 1, &extent);
    int x = inside.left + width / 2;
    // Without a text height the filled part stays undrawn and the rest puts the text at the top.
    int y = inside.top + (measured ? QuarterRoundedDown(height - extent.cy) : 0);
    if (measured) DrawPart(dc, x, y, inside, inside.left, filled, text, length);

    SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    DrawPart(dc, x, y, inside, filled, inside.right, text, length);

    if (font) SelectObject(dc, previousFont);
    EndPaint(meter, &paint);
}

LRESULT CALLBACK MeterWindowProc(HWND meter, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        SendMessageA(meter, METER_SETRANGE, METER_START_RANGE, 0);
        SendMessageA(meter, METER_SETPOS, METER_START_POSITION, 0);
        return 0;
    case WM_PAINT:
        PaintMeter(meter);
        return 0;
    case WM_DESTROY:
        DeleteObject((HGDIOBJ)(INT_PTR)GetWindowLongA(meter, FONT_LONG));   // nothing when 0
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case METER_SETRANGE:
        return StoreWord(meter, RANGE_WORD, wParam);
    case METER_GETRANGE:
        return (WORD)GetWindowWord(meter, RANGE_WORD);
    case METER_SETPOS:
        return StoreWord(meter, POSITION_WORD, wParam);
    case METER_GETPOS:
        return (WORD)GetWindowWord(meter, POSITION_WORD);
    default:
        return DefWindowProcA(meter, message, wParam, lParam);
    }
}

}  // namespace

// Called once by start-up, before the main dialog exists; the result is not checked.
void RegisterMeterClass(HINSTANCE instance) {
    WNDCLASSA meterClass;
    FillBytes(&meterClass, 0, sizeof meterClass);
    meterClass.style = CS_HREDRAW | CS_VREDRAW;
    meterClass.lpfnWndProc = MeterWindowProc;
    meterClass.cbWndExtra = METER_WINDOW_BYTES;
    meterClass.hInstance = instance;
    meterClass.hCursor = LoadCursorA(0, (LPCSTR)IDC_ARROW);
    meterClass.lpszClassName = MeterClassName;
    RegisterClassA(&meterClass);
}
