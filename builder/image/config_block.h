// SfxConfig: the five NUL-terminated strings appended after the stub.
#pragma once
#include <string>

#include "builder/common/byte_order.h"

struct ConfigTexts {
    std::string folder;   // default destination folder; "." = the folder of the self-extractor
    std::string message;  // start-up message
    std::string caption;
    std::string info;     // shown by -info
    std::string run;      // --run: started after a complete run; empty = none (and no sixth string)
};

// Folder, an empty unused line, message, caption, info, each with its NUL. Texts are stored byte for
// byte (they are shown in the system's ANSI code page). Refuses with "--OPTION: reason" when a text
// holds a NUL or is longer than its field, or when the five strings exceed 1256 bytes. A run
// command is a sixth string after them (only then: a block without one keeps its five strings
// exactly), at most 511 bytes.
Bytes buildConfigBlock(const ConfigTexts& texts);
