/*
 * Quotes a name for messages: control bytes and DEL become '?', and past 60 bytes it is cut and
 * ends in "...".
 */
#include "builder/common/build_error.h"

std::string printableName(const std::string& name) {
    const size_t shown = 60;
    std::string out = "'";
    for (size_t i = 0; i < name.size() && i < shown; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        out += (c < 0x20 || c == 0x7F) ? '?' : char(c);
    }
    if (name.size() > shown) out += "...";
    return out + "'";
}
