/*
 * Decides whether the stub could write an entry of a given name, and why not. entryNameProblem
 * first refuses names that are empty, too long or hold a NUL, then hands the name to the stub's
 * own DecideEntryName. It turns a refusal into a message through unsafeReason, and finally refuses
 * characters Windows forbids. packedNameProblem adds the rules for names mksfx builds itself, and
 * needsUtf8Flag picks flag bit 11.
 */
#include "builder/zip_input/entry_name.h"

#include <cstring>

#include "builder/common/crc32.h"
#include "builder/common/utf8_text.h"
#include "format/entry_name.h"
#include "format/path_separator.h"
#include "format/zip_format.h"
#include "format/safe_name.h"
#include "format/sfx_header.h"

namespace {

// Which part of the safe-name rule a refused name breaks, for the message. The decision is
// IsSafeEntryName's; this only names the reason.
std::string unsafeReason(const std::string& name) {
    // The checks run from most to least specific; the last message is the one left when none of
    // the earlier causes is found. name must not be empty, since name[0] is read.
    if (name.find(':') != std::string::npos) return "the self-extractor refuses names with ':' (a drive or a stream)";
    for (unsigned char c : name)
        if (c < 0x20) return "the self-extractor refuses names with control characters";
    // "\\server" gives start 1 and a second separator, so it is a network path; "/abc" gives start
    // 1, but 'a' is no separator, so it falls through.
    size_t start = IsSeparator(name[0]) ? 1 : 0;
    if (start < name.size() && IsSeparator(name[start]))
        return "the self-extractor refuses names that start at a root or a network path";
    return "the self-extractor refuses names with a component of dots only or a device name (CON, NUL, COM1, ...)";
}

}  // namespace

std::string entryNameProblem(const std::string& name, uint16_t flags, const Bytes& extra) {
    if (name.empty()) return "an entry has an empty name";
    if (name.size() > SFX_NAME_MAX)
        return "the name is " + std::to_string(name.size()) + " bytes, longer than " + std::to_string(SFX_NAME_MAX);
    // A NUL inside the name makes strlen shorter than size ("a\0b": 1 against 3). The C-string
    // decision would see only "a", so it is refused here; unsafeReason reports it as a control
    // character.
    if (std::strlen(name.c_str()) != name.size()) return unsafeReason(name);
    // The last field is the CRC-32 of the raw name bytes, which the decision can compare with the
    // one a Unicode Path extra field records for the header name it replaces.
    const StoredEntryName stored = {flags, name.c_str(), uint32_t(name.size()), extra.data(), uint32_t(extra.size()),
                                    crc32Update(0, reinterpret_cast<const uint8_t*>(name.data()), name.size())};
    DecidedEntryName decided;
    switch (DecideEntryName(stored, &decided)) {
    case ENTRY_NAME_UNSAFE:
        // Undecodable bytes give the UTF-8 message. Decoded text that fails the safe-name rule
        // gets that rule's reason. Decoded text that passes it can only have been refused for a
        // look-alike character.
        if ((stored.flags & FLAG_UTF8_NAME) || decided.utf8) {
            if (!decided.decoded) return "the self-extractor refuses names that are not strict UTF-8";
            std::string utf8(reinterpret_cast<const char*>(decided.utf8), decided.utf8Length);
            if (!IsSafeEntryName(utf8.c_str())) return unsafeReason(utf8);
            return "the self-extractor refuses names with a look-alike of '/', '\\', ':' or '.'";
        }
        return unsafeReason(name);
    case ENTRY_NAME_TOO_LONG:
        return "its Unicode Path name is longer than " + std::to_string(SFX_NAME_MAX) + " bytes";
    default:
        break;
    }
    // Reached only when the decision accepts the name; these characters pass that rule, but
    // Windows cannot create them.
    for (char c : name)
        if (std::strchr("<>\"|?*", c)) return std::string("Windows does not allow '") + c + "' in names";
    return "";
}

std::string packedNameProblem(const std::string& name) {
    if (!isValidUtf8(name)) return "the name is not valid UTF-8";
    if (name.find('\\') != std::string::npos) return "Windows reads '\\' in a name as a folder separator";
    size_t start = 0;
    // The name is split on '/'; empty components (as in "a//b" or a trailing '/') are skipped by
    // end > start. In "dir./f" the first component "dir." ends in a dot and is refused.
    while (start < name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (end > start && (name[end - 1] == '.' || name[end - 1] == ' '))
            return "Windows drops the dot or space at the end of '" + name.substr(start, end - start) + "'";
        start = end + 1;
    }
    return "";
}

bool needsUtf8Flag(const std::string& name) {
    // An all-ASCII name reads the same in any code page, so only bytes at or above 0x80 need the
    // flag.
    for (unsigned char c : name)
        if (c >= 0x80) return true;
    return false;
}
