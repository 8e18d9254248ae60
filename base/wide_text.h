// UTF-16 text and the ANSI code page: the exact ANSI form of a name, when there is one, and a
// form of any text fit to be shown in the ANSI dialogs and boxes.
#pragma once
#include <stdint.h>
#include "base/win.h"

// The ANSI bytes of wide (NUL-terminated) into out (capacity bytes), true only when they give
// back exactly the same characters: no best-fit look-alike ("／" never becomes '/'), no default
// character, and the conversion back (as the ANSI calls make it) returns every character
// unchanged. False too when the bytes do not fit.
bool ExactAnsiText(const WCHAR* wide, char* out, uint32_t capacity);

// wide as well as the ANSI code page can show it, characters it cannot hold as '?' (never a
// best-fit look-alike), into out (capacity bytes); what does not fit is cut between characters.
void ShowableText(const WCHAR* wide, char* out, uint32_t capacity);
