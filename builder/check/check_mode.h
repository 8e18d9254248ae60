// mksfx --check FILE.exe: reads a self-extractor made by mksfx and reports, on standard output,
// its configuration and entries and whether each check holds: the header record, the self-check
// CRC (over the range its flags name), the entry point, the end record, and every entry decoded
// by the codec against its CRC and size. For release pipelines: true only when all hold.
#pragma once
#include <functional>
#include <string>

struct CheckSettings {
    std::string path;  // the self-extractor
    bool quiet = false;
    // The password for encrypted entries, asked for once when the entries are decoded; empty
    // when none was given (encrypted entries are then reported as not checked).
    std::function<const std::string&()> password;
};

// Prints the report (nothing when quiet); a fault also goes to standard error as
// "mksfx: FILE: reason". Throws BuildError when the file cannot be read as a self-extractor at all.
bool checkSelfExtractor(const CheckSettings& settings);
