#include "builder/zip_input/unix_names.h"

#include "builder/common/build_error.h"
#include "builder/common/crc32.h"
#include "builder/common/utf8_text.h"
#include "builder/zip_input/entry_name.h"
#include "format/entry_name.h"

namespace {

// True when the stub would take the stored bytes as the name: no bit 11 and no usable Unicode
// Path field in the local header (the stub's own decision, DecideEntryName).
bool storedBytesCount(const ZipEntry& e) {
    if (e.localFlags & FLAG_UTF8_NAME) return false;
    const StoredEntryName stored = {e.localFlags, e.name.c_str(), uint32_t(e.name.size()), e.localExtra.data(),
                                    uint32_t(e.localExtra.size()),
                                    crc32Update(0, reinterpret_cast<const uint8_t*>(e.name.data()), e.name.size())};
    DecidedEntryName decided;
    DecideEntryName(stored, &decided);
    return decided.utf8 == nullptr;
}

bool shouldMark(const ZipEntry& e) {
    return (e.versionMadeBy >> 8) == HOST_UNIX && !(e.flags & FLAG_UTF8_NAME) && needsUtf8Flag(e.name) &&
           isValidUtf8(e.name) && storedBytesCount(e);
}

}  // namespace

size_t markUnixUtf8Names(ZipArchive& archive, const std::string& subject) {
    size_t marked = 0;
    for (ZipEntry& e : archive.entries) {
        if (!shouldMark(e)) continue;
        e.flags |= FLAG_UTF8_NAME;
        e.localFlags |= FLAG_UTF8_NAME;
        std::string problem = entryNameProblem(e.name, e.localFlags, e.localExtra);
        if (!problem.empty())
            refuse(subject, printableName(e.name) + ": read as UTF-8, " + problem + " (--names-as-stored keeps it as stored)");
        ++marked;
    }
    return marked;
}
