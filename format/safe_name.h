// Which entry names may be written below the destination folder: one decision, shared by the
// stub (before anything is created for an entry) and mksfx (before anything is built).
#pragma once

// After at most one leading separator is dropped, the name is refused when it still starts with
// '\' or '/', holds a ':' or a control character, has a component made only of dots and spaces,
// or names a reserved device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, with any
// extension or trailing spaces).
bool IsSafeEntryName(const char* name);
