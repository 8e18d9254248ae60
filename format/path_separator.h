// Entry names and Windows paths both take '/' and '\' as separators.
#pragma once

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }
