// mksfx --check FILE.exe: reads a self-extractor made by mksfx and reports, on standard output,
// its configuration and entries and whether each check holds: the header record, the self-check
// CRC (over the range its flags name), the entry point, the end record, and every entry decoded
// by the codec against its CRC and size. For release pipelines: true only when all hold.
#pragma once
#include "builder/run/options.h"

// Prints the report (nothing with --quiet); a fault also goes to standard error as
// "mksfx: FILE: reason". Throws
// BuildError when the file cannot be read as a self-extractor at all.
bool checkSelfExtractor(const Options& options);
