// Where mksfx finds the stub when --stub is not given.
#pragma once
#include <string>
#include <vector>

// The places mksfx looks for sfxstub.exe, in this order, given the file of the running program:
//   BIN/../share/brovik-sfx/sfxstub.exe   an installed mksfx (PREFIX/bin/mksfx, the .deb, make install)
//   BIN/sfxstub.exe                       beside the program (the Windows zip, build/win32/mksfx.exe)
//   BIN/<win32 tree>/sfxstub.exe          the win32 build tree, as placed relative to the native one
//                                         when this mksfx was configured (build/native -> ../win32)
// All of them are relative to the program, so an installed or unpacked mksfx never reaches a build
// tree, and the program's bytes do not depend on where the sources lay.
std::vector<std::string> stubCandidates(const std::string& programPath);

// The first of stubCandidates(ownProgramPath()) that is a file. Throws BuildError naming every
// place it looked when there is none.
std::string defaultStubPath();

// One line for --version: "default stub: PATH", or "default stub: none (looked for A, B or C)".
std::string defaultStubLine();

// The running program's own file, or "" when the system does not say.
std::string ownProgramPath();
