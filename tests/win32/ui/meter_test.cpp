// The "Meter" control in a window of its own: its messages, and what it paints, read back from
// the screen pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "archive/record_walker.h"
#include "tests/win32/ui/ui_setup.h"
#include "ui/meter.h"

namespace {

// What a meter shows: per column whether the bar covers it (its top row in the highlight
// colour), and how many pixels differ from the background of their part (the lettering).
struct MeterPicture {
    int width = 0;
    int filledColumns = 0;
    int lettersOnBar = 0;
    int lettersOnRest = 0;
};

MeterPicture Capture(HWND meter) {
    RECT client;
    GetClientRect(meter, &client);
    int w = client.right, h = client.bottom;
    HDC dc = GetDC(meter);
    HDC memory = CreateCompatibleDC(dc);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = 0;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, 0, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    GdiFlush();
    auto at = [&](int x, int y) {
        DWORD p = ((DWORD*)bits)[y * w + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    MeterPicture picture;
    picture.width = w;
    for (int x = 0; x < w; x++) {
        bool filled = at(x, 0) == highlight;
        picture.filledColumns += filled;
        for (int y = 0; y < h; y++) {
            if (filled && at(x, y) != highlight) picture.lettersOnBar++;
            if (!filled && at(x, y) != highlightText) picture.lettersOnRest++;
        }
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(meter, dc);
    return picture;
}

// One shown window holds the meters of all tests: under Wine without a window manager every
// top-level window that goes away costs two seconds.
class MeterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        PrepareUiState();
        parent = CreateWindowA("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 420, 60, 0, 0, 0, 0);
    }
    static void TearDownTestSuite() { DestroyWindow(parent); }
    void SetUp() override {
        ASSERT_NE(parent, nullptr);
        std::strcpy(CurrentFileName, "folder/entry name.txt");
        // The dialog template spells the class in lower case; class names ignore case.
        meter = CreateWindowA("meter", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 400, 24, parent, 0,
                              GetModuleHandleA(0), 0);
        ASSERT_NE(meter, nullptr);
    }
    void TearDown() override { DestroyWindow(meter); }
    LRESULT Send(UINT message, WPARAM value) { return SendMessageA(meter, message, value, 0); }

    static HWND parent;
    HWND meter = 0;
};
HWND MeterTest::parent;

TEST_F(MeterTest, StartsHalfFullAndActsAsStatic) {
    EXPECT_EQ(Send(METER_GETRANGE, 0), 100);
    EXPECT_EQ(Send(METER_GETPOS, 0), 50);
    EXPECT_EQ(Send(WM_GETDLGCODE, 0), DLGC_STATIC);
}

TEST_F(MeterTest, KeepsLow16BitsAndDoesNotClamp) {
    EXPECT_EQ(Send(METER_SETRANGE, 0x12345), 0);
    EXPECT_EQ(Send(METER_SETPOS, 70000), 0);
    EXPECT_EQ(Send(METER_GETRANGE, 0), 0x2345);
    EXPECT_EQ(Send(METER_GETPOS, 0), 70000 & 0xFFFF);
    Send(METER_SETRANGE, 10);
    Send(METER_SETPOS, 500);
    EXPECT_EQ(Send(METER_GETPOS, 0), 500);
}

// Each setting repaints at once (no message loop runs between Send and Capture).
struct PaintCase {
    const char* what;
    WPARAM range, position;
    int filledPercent;
};

TEST_F(MeterTest, PaintsBarToTheShareOfTheRange) {
    const PaintCase cases[] = {
        {"range 0 draws an empty bar", 0, 50, 0},
        {"position 0", 100, 0, 0},
        {"a quarter", 100, 25, 25},
        {"the middle splits the text", 200, 100, 50},
        {"complete", 100, 100, 100},
        {"past the range draws it full", 100, 250, 100},
    };
    for (const PaintCase& c : cases) {
        Send(METER_SETRANGE, c.range);
        Send(METER_SETPOS, c.position);
        MeterPicture picture = Capture(meter);
        EXPECT_NEAR(100 * picture.filledColumns / picture.width, c.filledPercent, 1) << c.what;
        // The centred text lies in whichever part covers the middle, or in both.
        if (c.filledPercent <= 25) {
            EXPECT_GT(picture.lettersOnRest, 20) << c.what;
        }
        if (c.filledPercent == 100) {
            EXPECT_GT(picture.lettersOnBar, 20) << c.what;
        }
        if (c.filledPercent == 50) {
            EXPECT_GT(picture.lettersOnBar, 10) << c.what;
            EXPECT_GT(picture.lettersOnRest, 10) << c.what;
        }
    }
}

TEST_F(MeterTest, TextNamesTheEntryWithoutItsFolders) {
    Send(METER_SETRANGE, 100);
    Send(METER_SETPOS, 0);
    auto lettersFor = [&](const char* name) {
        std::strcpy(CurrentFileName, name);
        InvalidateRect(meter, 0, FALSE);
        UpdateWindow(meter);
        return Capture(meter).lettersOnRest;
    };
    int bare = lettersFor("entry name.txt");
    EXPECT_EQ(lettersFor("folder/entry name.txt"), bare);
    EXPECT_EQ(lettersFor("a\\b/entry name.txt"), bare);
    EXPECT_LT(lettersFor("folder/e"), bare * 3 / 4);
}

}  // namespace
