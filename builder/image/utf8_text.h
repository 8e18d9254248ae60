// UTF-8 read strictly: no overlong forms, no surrogates, nothing past U+10FFFF.
#pragma once
#include <string>

// The text as UTF-16 in out; false when it is not valid UTF-8.
bool utf8ToUtf16(const std::string& text, std::u16string& out);

inline bool isValidUtf8(const std::string& text) {
    std::u16string ignored;
    return utf8ToUtf16(text, ignored);
}
