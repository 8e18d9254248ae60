// Entry names and Windows paths both take '/' and '\' as separators: the one test of a separator
// for the stub and mksfx, for bytes of a name and for the characters of a decoded one alike.
#pragma once
#include <stdint.h>

inline bool IsSeparator(uint32_t c) { return c == '\\' || c == '/'; }
