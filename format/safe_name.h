// Which entry names may be written below the destination folder: one decision, shared by the
// stub (before anything is created for an entry) and mksfx (before anything is built).
#pragma once
#include <stdint.h>

// After at most one leading separator is dropped, the name is refused when it still starts with
// '\' or '/', holds a ':' or a control character, has a component made only of dots and spaces,
// or names a reserved device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, with any
// extension or trailing spaces).
bool IsSafeEntryName(const char* name);

// Windows reads the superscript digits 1-3 as digits in COM1-COM3 and LPT1-LPT3, also in a name
// stored in the system's code page: the bytes that spell them there count as those digits in the
// rule on stored names. Until told otherwise they are Windows-1252's (and ISO 8859-1's): 0xB9,
// 0xB2, 0xB3, the ones mksfx assumes for the unknown system a self-extractor runs on; the stub
// sets its system's (0 for a digit the code page cannot spell).
void SetCodePageSuperscripts(uint8_t one, uint8_t two, uint8_t three);

// The same rule on a UTF-16 name (NUL-terminated), where a character that a best-fit conversion
// to a Windows code page turns into '/', '\', ':' or '.' counts as that character (the fullwidth
// forms, division and fraction slash, set minus, ratio, the yen and won signs that 0x5C shows
// as, ...), and the superscript digits 1-3 count as digits, as Windows reads them in COM1 and
// LPT1. A look-alike thus never makes a name safe that its plain form would not be.
bool IsSafeEntryName(const uint16_t* name);
