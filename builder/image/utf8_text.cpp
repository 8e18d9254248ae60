/*
 * Decodes UTF-8 into UTF-16 one sequence at a time and stops with false at the first invalid byte,
 * leaving out holding only the units decoded before it.
 */
#include "builder/image/utf8_text.h"

#include <cstdint>

bool utf8ToUtf16(const std::string& s, std::u16string& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t length;
        uint32_t value;
        // Stray continuation bytes and the lead bytes 0xC0, 0xC1 and 0xF5 upward fall to the final
        // else, since they can only start overlong or out-of-range sequences.
        if (c < 0x80) length = 1, value = c;
        else if (c >= 0xC2 && c <= 0xDF) length = 2, value = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) length = 3, value = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) length = 4, value = c & 0x07;
        else return false;
        if (i + length > s.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            value = value << 6 | (d & 0x3F);
        }
        if ((length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
            (length == 4 && (value < 0x10000 || value > 0x10FFFF)))
            return false;
        // Example: U+1F600 less 0x10000 is 0xF600, giving the pair 0xD800+0x3D = 0xD83D and
        // 0xDC00+0x200 = 0xDE00.
        if (value >= 0x10000) {
            value -= 0x10000;
            out.push_back(char16_t(0xD800 + (value >> 10)));
            out.push_back(char16_t(0xDC00 + (value & 0x3FF)));
        } else {
            out.push_back(char16_t(value));
        }
        i += length;
    }
    return true;
}
