// --check's reading of one entry: its data decoded by the codec (the stub's own Deflate decoder)
// and its CRC-32 and size compared with the central directory's, as the stub would find them.
#pragma once
#include <cstdint>
#include <string>

#include "builder/zip_input/input_file.h"
#include "builder/zip_input/zip_model.h"

struct EntryVerdict {
    bool checked = false;  // false: encrypted and no password given
    bool holds = false;
    std::string detail;    // why it fails ("CRC 0x... instead of 0x...", "wrong password", ...)
};

// password: null when none was given. Single-threaded: the codec has one decoder state.
EntryVerdict verifyEntry(const InputFile& file, const ZipEntry& entry, const std::string* password);
