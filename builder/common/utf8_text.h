// Strict UTF-8 for mksfx's own texts (packed names, --version-info values): the stub's decoder
// (format/entry_name.h), so that what mksfx accepts is exactly what the stub would decode: no
// overlong forms, no surrogates, nothing past U+10FFFF, no NUL.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "format/entry_name.h"

// The text as UTF-16 in out; false (out empty) when it is not strict UTF-8.
inline bool utf8ToUtf16(const std::string& text, std::u16string& out) {
    out.clear();
    std::vector<uint16_t> wide(text.size() + 1);  // never more units than bytes, and the NUL
    int32_t units = DecodeUtf8(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()), wide.data(),
                               uint32_t(wide.size()));
    if (units < 0) return false;
    out.assign(wide.begin(), wide.begin() + units);
    return true;
}

inline bool isValidUtf8(const std::string& text) {
    std::u16string ignored;
    return utf8ToUtf16(text, ignored);
}
