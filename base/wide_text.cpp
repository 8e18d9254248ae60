// Conversions between UTF-16 names and the ANSI code page.
//
// Format notes: WC_NO_BEST_FIT_CHARS is younger than Windows 95, 98 and NT 4, which refuse an
// unknown flag; there the conversion is made without it, and the exact form is still only
// accepted when the conversion back returns the very same characters, which no best-fit
// replacement survives. On a system whose ANSI code page is UTF-8, the default-character
// arguments are refused as well; there every name takes the wide calls.
#include "base/wide_text.h"

#include "base/bytes.h"

enum { WIDE_TEXT_MAX = 520, SHOWN_BYTES_MAX = 3 * WIDE_TEXT_MAX };

static const char Unshowable[] = "?";

// WideCharToMultiByte of the whole text and its NUL; the byte count with the NUL, 0 on failure.
static int ToAnsi(const WCHAR* wide, char* out, uint32_t capacity, DWORD flags, const char* defaultChar, BOOL* usedDefault) {
    return WideCharToMultiByte(CP_ACP, flags, wide, -1, out, (int)capacity, defaultChar, usedDefault);
}

bool ExactAnsiText(const WCHAR* wide, char* out, uint32_t capacity) {
    BOOL usedDefault = FALSE;
    if (!ToAnsi(wide, out, capacity, WC_NO_BEST_FIT_CHARS, 0, &usedDefault) &&
        !ToAnsi(wide, out, capacity, 0, 0, &usedDefault))
        return false;
    if (usedDefault) return false;
    WCHAR back[WIDE_TEXT_MAX];
    int units = MultiByteToWideChar(CP_ACP, 0, out, -1, back, WIDE_TEXT_MAX);
    if (units <= 0) return false;
    for (int i = 0; i < units; i++)
        if (back[i] != wide[i]) return false;   // the NULs compare too
    return true;
}

void ShowableText(const WCHAR* wide, char* out, uint32_t capacity) {
    char shown[SHOWN_BYTES_MAX];
    BOOL usedDefault;
    if (!ToAnsi(wide, shown, sizeof shown, WC_NO_BEST_FIT_CHARS, Unshowable, &usedDefault) &&
        !ToAnsi(wide, shown, sizeof shown, 0, Unshowable, &usedDefault) &&
        !ToAnsi(wide, shown, sizeof shown, 0, 0, 0))
        shown[0] = 0;
    // Cut between characters: a lead byte of a double-byte character goes with its trail byte.
    uint32_t n = 0;
    for (;;) {
        uint32_t size = IsDBCSLeadByte((BYTE)shown[n]) && shown[n + 1] != 0 ? 2 : 1;
        if (shown[n] == 0 || n + size >= capacity) break;
        n += size;
    }
    CopyBytes(out, shown, n);
    out[n] = 0;
}
