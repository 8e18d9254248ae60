// Format notes:
// - The end record is found by scanning back from the end of the file over at most 65535 comment
//   bytes. A comment may itself hold "PK\5\6", so the record whose comment ends exactly at the end
//   of the file is preferred; failing that, the last record that fits (trailing bytes are dropped,
//   as they are by unzip).
// - The archive may sit behind other bytes (a self-extractor, a prefix): like Python's zipfile, the
//   distance between where the central directory ends (the end record) and where the end record says
//   it starts is taken as a constant shift of every stored offset.
// - A ZIP64 archive shows itself by 0xFFFF/0xFFFFFFFF in 16- and 32-bit fields, by a ZIP64 end
//   locator in front of the end record, or by a ZIP64 extra field (tag 0x0001) in any header, as
//   streamed writers put into local headers only.
#include "builder/zip_input/zip_reader.h"

#include "builder/common/build_error.h"
#include "builder/zip_input/entry_name.h"
#include "format/sfx_header.h"

namespace {

const uint64_t kMaxComment = 0xFFFF;
const uint16_t kZip64ExtraTag = 0x0001;

[[noreturn]] void refuseZip64(const InputFile& in) {
    refuse(in.name(), "ZIP64 archives are not supported (zip writes them when it reads from a pipe; use zip -fz-)");
}
[[noreturn]] void refuseDamaged(const InputFile& in, const std::string& what) {
    refuse(in.name(), "damaged archive: " + what);
}

bool isFolderName(const std::string& name) { return name.back() == '/' || name.back() == '\\'; }

bool hasZip64Extra(const Bytes& extra) {
    size_t pos = 0;
    while (pos + 4 <= extra.size()) {
        uint16_t tag = get16(&extra[pos]);
        uint16_t length = get16(&extra[pos + 2]);
        if (tag == kZip64ExtraTag) return true;
        pos += 4 + size_t(length);
    }
    return false;
}

struct EndRecordLocation {
    uint64_t offset;
    Bytes record;  // the 22 fixed bytes
};

EndRecordLocation findEndRecord(const InputFile& in) {
    uint64_t size = in.size();
    if (size < END_RECORD_SIZE) refuse(in.name(), "not a ZIP archive (too short)");
    uint64_t tailSize = std::min<uint64_t>(size, END_RECORD_SIZE + kMaxComment);
    uint64_t tailStart = size - tailSize;
    Bytes tail = in.readAt(tailStart, tailSize, "the end of the archive");
    long long fitting = -1;
    for (long long p = static_cast<long long>(tailSize - END_RECORD_SIZE); p >= 0; --p) {
        if (get32(&tail[size_t(p)]) != SIG_END_RECORD) continue;
        uint64_t commentEnd = uint64_t(p) + END_RECORD_SIZE + get16(&tail[size_t(p) + 20]);
        if (commentEnd == tailSize) {
            fitting = p;
            break;
        }
        if (commentEnd < tailSize && fitting < 0) fitting = p;
    }
    if (fitting < 0) refuse(in.name(), "not a ZIP archive (no end of central directory record)");
    Bytes record(tail.begin() + fitting, tail.begin() + fitting + END_RECORD_SIZE);
    return {tailStart + uint64_t(fitting), record};
}

// Reads the local header of an entry whose central directory fields are already in e, checks that
// both agree, and fills in the local fields and the data offset.
void readLocalHeader(const InputFile& in, ZipEntry& e, uint64_t offset, uint64_t directoryStart) {
    Bytes h = in.readAt(offset, LOCAL_HEADER_SIZE, "a local header");
    const std::string who = printableName(e.name) + ": ";
    if (get32(&h[0]) != SIG_LOCAL_HEADER) refuseDamaged(in, who + "no local header where the central directory points");
    uint16_t nameLength = get16(&h[26]);
    uint16_t extraLength = get16(&h[28]);
    std::string name;
    {
        Bytes raw = in.readAt(offset + LOCAL_HEADER_SIZE, nameLength, "a local header's name");
        name.assign(raw.begin(), raw.end());
    }
    if (name != e.name) refuse(in.name(), who + "the local header names it " + printableName(name) + ", unlike the central directory");
    e.localExtra = in.readAt(offset + LOCAL_HEADER_SIZE + nameLength, extraLength, "a local header's extra field");

    e.localVersionNeeded = get16(&h[4]);
    e.localFlags = get16(&h[6]);
    e.localModTime = get16(&h[10]);
    e.localModDate = get16(&h[12]);
    uint32_t crc = get32(&h[14]);
    uint32_t compressed = get32(&h[18]);
    uint32_t uncompressed = get32(&h[22]);
    if (compressed == 0xFFFFFFFF || uncompressed == 0xFFFFFFFF || hasZip64Extra(e.localExtra)) refuseZip64(in);
    if (get16(&h[8]) != e.method) refuse(in.name(), who + "the local header's compression method differs from the central directory's");
    const uint16_t stubFlags = FLAG_ENCRYPTED | FLAG_DATA_DESCRIPTOR;
    if ((e.localFlags & stubFlags) != (e.flags & stubFlags))
        refuse(in.name(), who + "the local header's encryption or data-descriptor flag differs from the central directory's");
    // With a data descriptor the local fields hold whatever the writer knew at the time (zip puts
    // its password check value into the CRC field); the central directory has the real ones.
    bool same = crc == e.crc && compressed == e.compressedSize && uncompressed == e.uncompressedSize;
    if (!same && !e.hasDescriptor())
        refuse(in.name(), who + "the local header's CRC or sizes differ from the central directory's");

    e.dataOffset = offset + LOCAL_HEADER_SIZE + nameLength + extraLength;
    if (e.dataOffset > directoryStart || e.compressedSize > directoryStart - e.dataOffset)
        refuseDamaged(in, who + "its data runs into the central directory");
}

// Checks the central-directory fields of one entry that decide whether the stub can extract it.
void checkEntry(const InputFile& in, const ZipEntry& e) {
    const std::string who = printableName(e.name) + ": ";
    if (e.name.empty()) refuse(in.name(), "an entry has an empty name");
    // The stub passes over a folder entry's data only when its uncompressed size is 0; any other
    // would be read as the next record.
    if (isFolderName(e.name) && e.uncompressedSize != 0)
        refuse(in.name(), who + "a folder entry that holds " + std::to_string(e.uncompressedSize) + " bytes of data");
    if (e.method != 0 && e.method != 8)
        refuse(in.name(), who + "compression method " + std::to_string(e.method) +
                              " is not supported (only stored and deflated)");
    if (e.flags & (FLAG_STRONG_ENCRYPTION | FLAG_MASKED_DIRECTORY))
        refuse(in.name(), who + "strong encryption is not supported (only traditional ZIP encryption)");
    if (e.flags & FLAG_PATCHED_DATA) refuse(in.name(), who + "patched data is not supported");
    if (e.encrypted() && e.compressedSize < ENCRYPTION_HEADER_SIZE)
        refuseDamaged(in, who + "encrypted, but shorter than its encryption header");
    if (e.method == 0 && !e.encrypted() && e.compressedSize != e.uncompressedSize)
        refuseDamaged(in, who + "stored, but its two sizes differ");
}

}  // namespace

ZipArchive readZip(const InputFile& in) {
    EndRecordLocation end = findEndRecord(in);
    const uint8_t* r = end.record.data();
    uint16_t thisDisk = get16(r + 4), directoryDisk = get16(r + 6);
    uint16_t entriesHere = get16(r + 8), totalEntries = get16(r + 10);
    uint32_t directorySize = get32(r + 12), directoryOffset = get32(r + 16);

    if (entriesHere == 0xFFFF || totalEntries == 0xFFFF || directorySize == 0xFFFFFFFF ||
        directoryOffset == 0xFFFFFFFF || thisDisk == 0xFFFF || directoryDisk == 0xFFFF)
        refuseZip64(in);
    if (end.offset >= 20 && get32(in.readAt(end.offset - 20, 4, "the ZIP64 locator").data()) == SIG_ZIP64_LOCATOR)
        refuseZip64(in);
    if (thisDisk != 0 || directoryDisk != 0 || entriesHere != totalEntries)
        refuse(in.name(), "archives spread over several disks are not supported");

    if (directorySize > end.offset) refuseDamaged(in, "the central directory is larger than the file");
    uint64_t directoryStart = end.offset - directorySize;
    if (directoryOffset > directoryStart) refuseDamaged(in, "the central directory is not where the end record says");
    uint64_t shift = directoryStart - directoryOffset;

    Bytes dir = in.readAt(directoryStart, directorySize, "the central directory");
    ZipArchive archive;
    archive.comment = in.readAt(end.offset + END_RECORD_SIZE, get16(r + 20), "the archive comment");
    archive.entries.reserve(totalEntries);
    size_t pos = 0;
    for (unsigned i = 0; i < totalEntries; ++i) {
        if (dir.size() - pos < CENTRAL_HEADER_SIZE || get32(&dir[pos]) != SIG_CENTRAL_HEADER)
            refuseDamaged(in, "central directory entry " + std::to_string(i + 1) + " is missing or cut short");
        const uint8_t* c = &dir[pos];
        ZipEntry e;
        e.versionMadeBy = get16(c + 4);
        e.versionNeeded = get16(c + 6);
        e.flags = get16(c + 8);
        e.method = get16(c + 10);
        e.modTime = get16(c + 12);
        e.modDate = get16(c + 14);
        e.crc = get32(c + 16);
        e.compressedSize = get32(c + 20);
        e.uncompressedSize = get32(c + 24);
        size_t nameLength = get16(c + 28), extraLength = get16(c + 30), commentLength = get16(c + 32);
        uint16_t startDisk = get16(c + 34);
        e.internalAttributes = get16(c + 36);
        e.externalAttributes = get32(c + 38);
        uint32_t localOffset = get32(c + 42);
        size_t variable = nameLength + extraLength + commentLength;
        if (dir.size() - pos - CENTRAL_HEADER_SIZE < variable)
            refuseDamaged(in, "central directory entry " + std::to_string(i + 1) + " is cut short");
        const uint8_t* v = c + CENTRAL_HEADER_SIZE;
        e.name.assign(v, v + nameLength);
        e.centralExtra.assign(v + nameLength, v + nameLength + extraLength);
        e.comment.assign(v + nameLength + extraLength, v + variable);
        pos += CENTRAL_HEADER_SIZE + variable;

        if (e.compressedSize == 0xFFFFFFFF || e.uncompressedSize == 0xFFFFFFFF || localOffset == 0xFFFFFFFF ||
            startDisk == 0xFFFF || hasZip64Extra(e.centralExtra))
            refuseZip64(in);
        if (startDisk != 0) refuse(in.name(), "archives spread over several disks are not supported");
        checkEntry(in, e);
        readLocalHeader(in, e, uint64_t(localOffset) + shift, directoryStart);
        // The name as the stub decides it: by the local header's flags and extra field.
        std::string problem = entryNameProblem(e.name, e.localFlags, e.localExtra);
        if (!problem.empty()) refuse(in.name(), printableName(e.name) + ": " + problem);
        archive.entries.push_back(std::move(e));
    }
    if (pos != dir.size()) refuseDamaged(in, "the central directory holds more than its entries");
    return archive;
}
