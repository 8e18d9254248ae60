// The command line that hands this file to the registered archiver, made from the archiver's open
// command. No Windows header: tested natively; archiver.cpp reads the registry and starts it.
#pragma once
#include <stdint.h>

// Length of the program part of an open command, without the space after it; 0 when unusable.
uint32_t ProgramPartLength(const char* openCommand);

// Writes into command (capacity bytes, NUL included) the program part of openCommand, a space and
// selfPath in double quotes. For a spanned set whose disks carry .zip files (headerFlags holds
// SFX_SPANNED without SFX_SPAN_EXE) the path is that of the disk's .ZIP file (DiskFileName). False
// (command then holds nothing usable) when openCommand has no usable program part or the line
// does not fit.
bool BuildArchiverCommand(char* command, uint32_t capacity, const char* openCommand,
                          const char* selfPath, uint32_t headerFlags);
