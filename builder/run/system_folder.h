// Whether a --folder lies under Program Files or the Windows folder: there a user without
// administrator rights may not write, and a self-extractor that requests asInvoker fails
// (exit code 2) instead of being elevated or having its writes redirected. mksfx warns.
#pragma once
#include <string>

// True when folder is, or lies under, "X:\Program Files", "X:\Program Files (x86)",
// "X:\Windows" or "X:\WINNT" on any drive X, or starts with one of the environment names that
// stand for them (%ProgramFiles%, %ProgramFiles(x86)%, %ProgramW6432%, %CommonProgramFiles%,
// %CommonProgramFiles(x86)%, %windir%, %SystemRoot%), or with %SystemDrive% followed by one
// of the folders above. Case is ignored; '/' counts as '\'.
bool liesUnderSystemFolder(const std::string& folder);
