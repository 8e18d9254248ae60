// Format notes:
// - The end record is found by scanning back from the end of the file over at most 65535 comment
//   bytes. A comment may itself hold "PK\5\6", so the record whose comment ends exactly at the end
//   of the file is preferred; failing that, the last record that fits (trailing bytes are dropped,
//   as they are by unzip).
// - The archive may sit behind other bytes (a self-extractor, a prefix): like Python's zipfile, the
//   distance between where the central directory ends (the end record, or the ZIP64 end record)
//   and where the end record says it starts is taken as a constant shift of every stored offset.
// - ZIP64: a ZIP64 locator right before the end record points at the ZIP64 end record, whose
//   counts, directory size and offset are used; a stored offset that does not lead to one (the
//   archive sits behind other bytes) is looked for right before the locator. A header field of
//   0xFFFFFFFF (0xFFFF for a disk) takes its value from the header's ZIP64 extra field (tag
//   0x0001). The ZIP64 fields are not kept: the records mksfx writes get their own when needed.
#include "builder/zip_input/zip_reader.h"

#include "builder/common/build_error.h"
#include "builder/zip_input/entry_name.h"
#include "format/sfx_header.h"
#include "format/zip64_field.h"

namespace {

const uint64_t kMaxComment = 0xFFFF;
const uint16_t kDiskMark = 0xFFFF;

[[noreturn]] void refuseDamaged(const InputFile& in, const std::string& what) {
    refuse(in.name(), "damaged archive: " + what);
}

bool isFolderName(const std::string& name) { return name.back() == '/' || name.back() == '\\'; }

// The extra field without its ZIP64 fields; blocks that run past its end are kept as they are.
Bytes withoutZip64Field(const Bytes& extra) {
    Bytes out;
    size_t pos = 0;
    while (pos + 4 <= extra.size()) {
        size_t block = 4 + size_t(get16(&extra[pos + 2]));
        if (block > extra.size() - pos) break;
        if (get16(&extra[pos]) != ZIP64_FIELD_TAG) out.insert(out.end(), extra.begin() + pos, extra.begin() + pos + block);
        pos += block;
    }
    out.insert(out.end(), extra.begin() + pos, extra.end());
    return out;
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
        uint64_t commentEnd = uint64_t(p) + END_RECORD_SIZE + get16(&tail[size_t(p) + END_RECORD_COMMENT_LENGTH_AT]);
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

// What the end records say about the central directory, and where it must end.
struct Directory {
    uint32_t thisDisk = 0, directoryDisk = 0;
    uint64_t entriesHere = 0, totalEntries = 0, size = 0, offset = 0;
    uint64_t endsAt = 0;   // file offset: the end record, or the ZIP64 end record
};

Directory readDirectoryFields(const InputFile& in, const EndRecordLocation& end) {
    const uint8_t* r = end.record.data();
    Directory d;
    d.thisDisk = get16(r + END_THIS_DISK_AT);
    d.directoryDisk = get16(r + END_DIRECTORY_DISK_AT);
    d.entriesHere = get16(r + END_ENTRIES_HERE_AT);
    d.totalEntries = get16(r + END_TOTAL_ENTRIES_AT);
    d.size = get32(r + END_DIRECTORY_SIZE_AT);
    d.offset = get32(r + END_DIRECTORY_OFFSET_AT);
    d.endsAt = end.offset;
    bool locator = end.offset >= ZIP64_LOCATOR_SIZE &&
                   get32(in.readAt(end.offset - ZIP64_LOCATOR_SIZE, 4, "the ZIP64 locator").data()) == SIG_ZIP64_LOCATOR;
    if (!locator) {
        if (d.entriesHere == 0xFFFF || d.totalEntries == 0xFFFF || d.size == ZIP64_MARK || d.offset == ZIP64_MARK ||
            d.thisDisk == kDiskMark || d.directoryDisk == kDiskMark)
            refuseDamaged(in, "the end record marks ZIP64 values, but there is no ZIP64 end record");
        return d;
    }
    const uint64_t locatorAt = end.offset - ZIP64_LOCATOR_SIZE;
    Bytes l = in.readAt(locatorAt, ZIP64_LOCATOR_SIZE, "the ZIP64 locator");
    if (get32(&l[ZIP64_LOCATOR_DISKS_AT]) > 1) refuse(in.name(), "archives spread over several disks are not supported");
    uint64_t recordAt = get64(&l[ZIP64_LOCATOR_END_OFFSET_AT]);
    auto recordThere = [&](uint64_t at) {
        return at <= locatorAt && locatorAt - at >= ZIP64_END_RECORD_SIZE &&
               get32(in.readAt(at, 4, "the ZIP64 end record").data()) == SIG_ZIP64_END_RECORD;
    };
    if (!recordThere(recordAt)) {
        recordAt = locatorAt >= ZIP64_END_RECORD_SIZE ? locatorAt - ZIP64_END_RECORD_SIZE : 0;
        if (!recordThere(recordAt)) refuseDamaged(in, "the ZIP64 end record is not where its locator says");
    }
    Bytes z = in.readAt(recordAt, ZIP64_END_RECORD_SIZE, "the ZIP64 end record");
    d.thisDisk = get32(&z[ZIP64_END_THIS_DISK_AT]);
    d.directoryDisk = get32(&z[ZIP64_END_DIRECTORY_DISK_AT]);
    d.entriesHere = get64(&z[ZIP64_END_ENTRIES_HERE_AT]);
    d.totalEntries = get64(&z[ZIP64_END_TOTAL_ENTRIES_AT]);
    d.size = get64(&z[ZIP64_END_DIRECTORY_SIZE_AT]);
    d.offset = get64(&z[ZIP64_END_DIRECTORY_OFFSET_AT]);
    d.endsAt = recordAt;
    return d;
}

// Reads the local header of an entry whose central directory fields are already in e, checks that
// both agree, and fills in the local fields and the data offset.
void readLocalHeader(const InputFile& in, ZipEntry& e, uint64_t offset, uint64_t directoryStart) {
    Bytes h = in.readAt(offset, LOCAL_HEADER_SIZE, "a local header");
    const std::string who = printableName(e.name) + ": ";
    if (get32(&h[0]) != SIG_LOCAL_HEADER) refuseDamaged(in, who + "no local header where the central directory points");
    uint16_t nameLength = get16(&h[LOCAL_NAME_LENGTH_AT]);
    uint16_t extraLength = get16(&h[LOCAL_EXTRA_LENGTH_AT]);
    std::string name;
    {
        Bytes raw = in.readAt(offset + LOCAL_HEADER_SIZE, nameLength, "a local header's name");
        name.assign(raw.begin(), raw.end());
    }
    if (name != e.name) refuse(in.name(), who + "the local header names it " + printableName(name) + ", unlike the central directory");
    Bytes extra = in.readAt(offset + LOCAL_HEADER_SIZE + nameLength, extraLength, "a local header's extra field");

    e.localVersionNeeded = get16(&h[LOCAL_VERSION_NEEDED_AT]);
    e.localFlags = get16(&h[LOCAL_FLAGS_AT]);
    e.localModTime = get16(&h[LOCAL_TIME_AT]);
    e.localModDate = get16(&h[LOCAL_DATE_AT]);
    uint32_t crc = get32(&h[LOCAL_CRC_AT]);
    uint64_t compressed = get32(&h[LOCAL_COMPRESSED_SIZE_AT]);
    uint64_t uncompressed = get32(&h[LOCAL_UNCOMPRESSED_SIZE_AT]);
    Zip64Wanted wanted = {uncompressed == ZIP64_MARK ? &uncompressed : nullptr,
                          compressed == ZIP64_MARK ? &compressed : nullptr, nullptr};
    if (!TakeZip64Values(extra.data(), uint32_t(extra.size()), wanted))
        refuseDamaged(in, who + "the local header marks a ZIP64 size without a ZIP64 field to hold it");
    e.localExtra = withoutZip64Field(extra);
    if (get16(&h[LOCAL_METHOD_AT]) != e.method) refuse(in.name(), who + "the local header's compression method differs from the central directory's");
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
    const Directory d = readDirectoryFields(in, end);
    if (d.thisDisk != 0 || d.directoryDisk != 0 || d.entriesHere != d.totalEntries)
        refuse(in.name(), "archives spread over several disks are not supported");

    if (d.size > d.endsAt) refuseDamaged(in, "the central directory is larger than the file");
    uint64_t directoryStart = d.endsAt - d.size;
    if (d.offset > directoryStart) refuseDamaged(in, "the central directory is not where the end record says");
    uint64_t shift = directoryStart - d.offset;
    // Every entry takes at least a central header: a count beyond that is no count.
    if (d.totalEntries > d.size / CENTRAL_HEADER_SIZE)
        refuseDamaged(in, "the end record counts more entries than the central directory can hold");

    Bytes dir = in.readAt(directoryStart, d.size, "the central directory");
    ZipArchive archive;
    archive.comment = in.readAt(end.offset + END_RECORD_SIZE, get16(end.record.data() + END_RECORD_COMMENT_LENGTH_AT),
                                "the archive comment");
    archive.entries.reserve(size_t(d.totalEntries));
    size_t pos = 0;
    for (uint64_t i = 0; i < d.totalEntries; ++i) {
        if (dir.size() - pos < CENTRAL_HEADER_SIZE || get32(&dir[pos]) != SIG_CENTRAL_HEADER)
            refuseDamaged(in, "central directory entry " + std::to_string(i + 1) + " is missing or cut short");
        const uint8_t* c = &dir[pos];
        ZipEntry e;
        e.versionMadeBy = get16(c + CENTRAL_MADE_BY_AT);
        e.versionNeeded = get16(c + CENTRAL_VERSION_NEEDED_AT);
        e.flags = get16(c + CENTRAL_FLAGS_AT);
        e.method = get16(c + CENTRAL_METHOD_AT);
        e.modTime = get16(c + CENTRAL_TIME_AT);
        e.modDate = get16(c + CENTRAL_DATE_AT);
        e.crc = get32(c + CENTRAL_CRC_AT);
        e.compressedSize = get32(c + CENTRAL_COMPRESSED_SIZE_AT);
        e.uncompressedSize = get32(c + CENTRAL_UNCOMPRESSED_SIZE_AT);
        size_t nameLength = get16(c + CENTRAL_NAME_LENGTH_AT), extraLength = get16(c + CENTRAL_EXTRA_LENGTH_AT),
               commentLength = get16(c + CENTRAL_COMMENT_LENGTH_AT);
        uint16_t startDisk = get16(c + CENTRAL_START_DISK_AT);
        e.internalAttributes = get16(c + CENTRAL_INTERNAL_ATTRIBUTES_AT);
        e.externalAttributes = get32(c + CENTRAL_EXTERNAL_ATTRIBUTES_AT);
        uint64_t localOffset = get32(c + CENTRAL_LOCAL_OFFSET_AT);
        size_t variable = nameLength + extraLength + commentLength;
        if (dir.size() - pos - CENTRAL_HEADER_SIZE < variable)
            refuseDamaged(in, "central directory entry " + std::to_string(i + 1) + " is cut short");
        const uint8_t* v = c + CENTRAL_HEADER_SIZE;
        e.name.assign(v, v + nameLength);
        Bytes extra(v + nameLength, v + nameLength + extraLength);
        e.comment.assign(v + nameLength + extraLength, v + variable);
        pos += CENTRAL_HEADER_SIZE + variable;

        Zip64Wanted wanted = {e.uncompressedSize == ZIP64_MARK ? &e.uncompressedSize : nullptr,
                              e.compressedSize == ZIP64_MARK ? &e.compressedSize : nullptr,
                              localOffset == ZIP64_MARK ? &localOffset : nullptr};
        if (!TakeZip64Values(extra.data(), uint32_t(extra.size()), wanted))
            refuseDamaged(in, printableName(e.name) + ": the central directory marks a ZIP64 value without a ZIP64 field to hold it");
        e.centralExtra = withoutZip64Field(extra);
        if (startDisk != 0) refuse(in.name(), "archives spread over several disks are not supported");
        checkEntry(in, e);
        if (localOffset > directoryStart - shift) refuseDamaged(in, printableName(e.name) + ": its local header lies behind the central directory");
        readLocalHeader(in, e, localOffset + shift, directoryStart);
        checkZip64Room(e, in.name());
        // The name as the stub decides it: by the local header's flags and extra field.
        std::string problem = entryNameProblem(e.name, e.localFlags, e.localExtra);
        if (!problem.empty()) refuse(in.name(), printableName(e.name) + ": " + problem);
        archive.entries.push_back(std::move(e));
    }
    if (pos != dir.size()) refuseDamaged(in, "the central directory holds more than its entries");
    return archive;
}
