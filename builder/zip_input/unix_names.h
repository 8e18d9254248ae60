// Names of archives made on Linux and macOS. Info-ZIP zip there stores the names' UTF-8 bytes
// as they are, without flag bit 11 and without a Unicode Path extra field, and says "made by
// Unix"; the stub would hand such bytes to the ANSI calls and "café.txt" would come out as
// "cafÃ©.txt". mksfx rebuilds every ZIP it joins, so it can mark those names as UTF-8 there.
#pragma once
#include <cstddef>
#include <string>

#include "builder/zip_input/zip_model.h"

// "Version made by" host 3: Unix (Info-ZIP on Linux and macOS alike).
enum : uint16_t { HOST_UNIX = 3 };

// Sets FLAG_UTF8_NAME in the central and the local flags of every entry made on Unix whose name
// has no bit 11, no usable Unicode Path field (the stub would take that field's name), at least
// one byte above 0x7F, and is strict UTF-8. Names from other hosts stay as they are. A marked
// name is checked again as the stub will then read it; refuses with "SUBJECT: NAME: reason".
// Returns how many names were marked.
size_t markUnixUtf8Names(ZipArchive& archive, const std::string& subject);
