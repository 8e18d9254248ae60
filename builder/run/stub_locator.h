// Where mksfx finds the stub when --stub is not given.
#pragma once
#include <string>

// sfxstub.exe beside the running mksfx, else build/win32/sfxstub.exe below the source tree mksfx was
// built from (SFX_ROOT, fixed at compile time). Throws BuildError naming both places when neither exists.
std::string defaultStubPath();

// The running program's own file, or "" when the system does not say.
std::string ownProgramPath();
