// Which entry names may be written below the destination folder: one decision, shared by the
// stub (before anything is created for an entry) and mksfx (before anything is built).
#pragma once
#include <stdint.h>

// After at most one leading separator is dropped, the name is refused when it still starts with
// '\' or '/', holds a ':' or a control character, has a component made only of dots and spaces,
// or names a reserved device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, with any
// extension or trailing spaces).
bool IsSafeEntryName(const char* name);

// The same rule on a UTF-16 name (NUL-terminated), where a character that a best-fit conversion
// to a Windows code page turns into '/', '\', ':' or '.' counts as that character (the fullwidth
// forms, division and fraction slash, set minus, ratio, the yen and won signs that 0x5C shows
// as, ...), and the superscript digits 1-3 count as digits, as Windows reads them in COM1 and
// LPT1. A look-alike thus never makes a name safe that its plain form would not be.
bool IsSafeEntryName(const uint16_t* name);
