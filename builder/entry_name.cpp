/*
 * Judges entry names by the stub's and Windows' rules. entryNameProblem applies the stub's length
 * limit, the shared safe-name test and the characters Windows forbids, while packedNameProblem
 * checks strict UTF-8 and how Windows treats '\' and a trailing dot or space. Both return the
 * reason a name fails, or "" when it passes.
 */
#include "builder/entry_name.h"

#include <cstring>

#include "format/safe_name.h"
#include "format/sfx_header.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Which part of the safe-name rule a refused name breaks, for the message. The decision is
// IsSafeEntryName's; this only names the reason.
std::string unsafeReason(const std::string& name) {
    // Only reached for a name already refused; an embedded NUL is reported by the
    // control-character test, since 0 is below 0x20.
    if (name.find(':') != std::string::npos) return "the self-extractor refuses names with ':' (a drive or a stream)";
    for (unsigned char c : name)
        if (c < 0x20) return "the self-extractor refuses names with control characters";
    // entryNameProblem refuses empty names first, so name[0] exists; one leading separator is
    // skipped, so a second one marks a root or network path such as "//server".
    size_t start = isSeparator(name[0]) ? 1 : 0;
    if (start < name.size() && isSeparator(name[start]))
        return "the self-extractor refuses names that start at a root or a network path";
    return "the self-extractor refuses names with a component of dots only or a device name (CON, NUL, COM1, ...)";
}

// Length of the UTF-8 sequence that starts at s[i], or 0 when it is not a valid one (overlong
// forms, surrogates and values past U+10FFFF included).
size_t utf8SequenceLength(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t length;
    uint32_t value;
    if (c < 0x80) return 1;
    // C0 and C1 could only start overlong two-byte forms, and leads past F4 give values past
    // U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) length = 2, value = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) length = 3, value = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) length = 4, value = c & 0x07;
    else return 0;
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        value = value << 6 | (d & 0x3F);
    }
    // For example, E0 80 80 decodes to 0, below 0x800, so it is an overlong form; ED A0 80 decodes
    // to 0xD800, a surrogate.
    if ((length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
        (length == 4 && (value < 0x10000 || value > 0x10FFFF)))
        return 0;
    return length;
}

}  // namespace

std::string entryNameProblem(const std::string& name) {
    if (name.empty()) return "an entry has an empty name";
    if (name.size() > SFX_NAME_MAX)
        return "the name is " + std::to_string(name.size()) + " bytes, longer than " + std::to_string(SFX_NAME_MAX);
    // A NUL inside the name would end the C string the safe-name test reads, so it is refused
    // here.
    if (std::strlen(name.c_str()) != name.size() || !IsSafeEntryName(name.c_str())) return unsafeReason(name);
    for (char c : name)
        if (std::strchr("<>\"|?*", c)) return std::string("Windows does not allow '") + c + "' in names";
    return "";
}

std::string packedNameProblem(const std::string& name) {
    for (size_t i = 0; i < name.size();) {
        size_t n = utf8SequenceLength(name, i);
        if (n == 0) return "the name is not valid UTF-8";
        i += n;
    }
    if (name.find('\\') != std::string::npos) return "Windows reads '\\' in a name as a folder separator";
    size_t start = 0;
    while (start < name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        // Empty components, as between two slashes, are skipped; "docs./a.txt" is refused for
        // "docs.".
        if (end > start && (name[end - 1] == '.' || name[end - 1] == ' '))
            return "Windows drops the dot or space at the end of '" + name.substr(start, end - start) + "'";
        start = end + 1;
    }
    return "";
}

bool needsUtf8Flag(const std::string& name) {
    for (unsigned char c : name)
        if (c >= 0x80) return true;
    return false;
}
