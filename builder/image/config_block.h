// SfxConfig: the five NUL-terminated strings appended after the stub.
#pragma once
#include <string>

#include "builder/common/byte_order.h"

struct ConfigTexts {
    std::string folder;   // default destination folder; "." = the folder of the self-extractor
    std::string message;  // start-up message
    std::string caption;
    std::string info;     // shown by -info
};

// Folder, an empty unused line, message, caption, info, each with its NUL. Texts are stored byte for
// byte (they are shown in the system's ANSI code page). Refuses with "--OPTION: reason" when a text
// holds a NUL or is longer than its field, or when the block exceeds 1256 bytes.
Bytes buildConfigBlock(const ConfigTexts& texts);
