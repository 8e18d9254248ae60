// The bytes that spell the superscript digits 1-3 in this system's ANSI code page, for the
// safe-name rule on stored names (Windows reads COM¹ and LPT³ as devices).
#include "archive/entry_names.h"
#include "base/win.h"
#include "format/safe_name.h"

// A digit's byte is taken only when it converts back to the same character: a code page
// without it gives its default character or a best-fit plain digit, which counts as none (a
// plain digit is a digit already).
static uint8_t CodePageByteOf(WCHAR superscript) {
    char byte[2];
    BOOL usedDefault = FALSE;
    if (WideCharToMultiByte(CP_ACP, 0, &superscript, 1, byte, sizeof byte, 0, &usedDefault) != 1 || usedDefault)
        return 0;
    WCHAR back = 0;
    if (MultiByteToWideChar(CP_ACP, 0, byte, 1, &back, 1) != 1 || back != superscript) return 0;
    return (uint8_t)byte[0];
}

void LearnCodePageSuperscripts() {
    SetCodePageSuperscripts(CodePageByteOf(0x00B9), CodePageByteOf(0x00B2), CodePageByteOf(0x00B3));
}
