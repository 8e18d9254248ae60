/*
 * Turns a checked ZipEntry back into bytes: its local header, its data descriptor and its central
 * header, then the archive's ZIP64 end records and end record. A value too large for its 16- or
 * 32-bit field is written as the 0xFFFF or 0xFFFFFFFF mark, and the real value goes into a ZIP64
 * field or record that is emitted only then. The version needed is raised to VERSION_ZIP64 only in
 * a header that carries such a field. The kept extra fields follow any ZIP64 field unchanged, and
 * checkZip64Room tests in advance that both fit the 16-bit extra length.
 */
#include "builder/zip_input/zip_model.h"

#include <algorithm>

#include "builder/common/build_error.h"
#include "format/zip64_field.h"

namespace {

const uint64_t kMark32 = ZIP64_MARK;
const uint16_t kMark16 = 0xFFFF;
const uint32_t kLocalZip64FieldSize = 4 + 16;     // both sizes
const uint32_t kCentralZip64FieldMost = 4 + 24;   // both sizes and the offset

// The mark itself is also written as a mark, since a reader would take a stored 0xFFFFFFFF as one;
// 0xFFFFFFFF and 0x100000000 both come out as 0xFFFFFFFF.
uint32_t field32(uint64_t value) { return value >= kMark32 ? ZIP64_MARK : uint32_t(value); }

// A ZIP64 extended-information field holding values in the order given.
Bytes zip64Field(const std::vector<uint64_t>& values) {
    Bytes out;
    if (values.empty()) return out;
    append16(out, ZIP64_FIELD_TAG);
    // The data size is 8 per value: two values give 16, so the whole field is 20 bytes, as
    // kLocalZip64FieldSize assumes.
    append16(out, uint16_t(8 * values.size()));
    for (uint64_t v : values) append64(out, v);
    return out;
}

}  // namespace

void checkZip64Room(const ZipEntry& e, const std::string& subject) {
    // The central header is allowed its largest field (28 bytes) because whether the local header
    // offset needs one is known only when the output is written.
    if (e.needsZip64() && std::max(e.localExtra.size() + kLocalZip64FieldSize,
                                   e.centralExtra.size() + kCentralZip64FieldMost) > 0xFFFF)
        refuse(subject, e.name + ": its extra field leaves no room for the ZIP64 field its sizes need");
}

Bytes localRecordHead(const ZipEntry& e) {
    const bool zip64 = e.needsZip64();
    // The ZIP64 field comes before the kept extra fields.
    Bytes extra = zip64 ? zip64Field({e.uncompressedSize, e.compressedSize}) : Bytes();
    appendBytes(extra, e.localExtra);
    Bytes out;
    out.reserve(LOCAL_HEADER_SIZE + e.name.size() + extra.size());
    append32(out, SIG_LOCAL_HEADER);
    append16(out, zip64 ? std::max<uint16_t>(e.localVersionNeeded, VERSION_ZIP64) : e.localVersionNeeded);
    append16(out, e.localFlags);
    append16(out, e.method);
    append16(out, e.localModTime);
    append16(out, e.localModDate);
    append32(out, e.crc);
    // Both sizes are marked when either needs ZIP64, because the local ZIP64 field then holds
    // both.
    append32(out, zip64 ? ZIP64_MARK : uint32_t(e.compressedSize));
    append32(out, zip64 ? ZIP64_MARK : uint32_t(e.uncompressedSize));
    append16(out, uint16_t(e.name.size()));
    append16(out, uint16_t(extra.size()));
    appendText(out, e.name);
    appendBytes(out, extra);
    return out;
}

Bytes dataDescriptor(const ZipEntry& e) {
    Bytes out;
    if (!e.hasDescriptor()) return out;
    append32(out, SIG_DATA_DESCRIPTOR);
    append32(out, e.crc);
    // Eight-byte sizes are chosen by the same test as the local ZIP64 field, so the descriptor and
    // its local header agree.
    if (e.needsZip64()) {
        append64(out, e.compressedSize);
        append64(out, e.uncompressedSize);
    } else {
        append32(out, uint32_t(e.compressedSize));
        append32(out, uint32_t(e.uncompressedSize));
    }
    return out;
}

Bytes centralRecord(const ZipEntry& e, uint16_t disk, uint64_t localHeaderOffset) {
    std::vector<uint64_t> wide;
    // Only the wide values go into the field, in the order uncompressed, compressed, offset. With
    // a compressed size of 5 GiB, an uncompressed size of 6 GiB and offset 100, the field holds
    // two values and the offset is written as 100.
    if (e.uncompressedSize >= kMark32) wide.push_back(e.uncompressedSize);
    if (e.compressedSize >= kMark32) wide.push_back(e.compressedSize);
    if (localHeaderOffset >= kMark32) wide.push_back(localHeaderOffset);
    Bytes extra = zip64Field(wide);
    appendBytes(extra, e.centralExtra);
    Bytes out;
    out.reserve(CENTRAL_HEADER_SIZE + e.name.size() + extra.size() + e.comment.size());
    append32(out, SIG_CENTRAL_HEADER);
    append16(out, e.versionMadeBy);
    append16(out, wide.empty() ? e.versionNeeded : std::max<uint16_t>(e.versionNeeded, VERSION_ZIP64));
    append16(out, e.flags);
    append16(out, e.method);
    append16(out, e.modTime);
    append16(out, e.modDate);
    append32(out, e.crc);
    append32(out, field32(e.compressedSize));
    append32(out, field32(e.uncompressedSize));
    append16(out, uint16_t(e.name.size()));
    append16(out, uint16_t(extra.size()));
    append16(out, uint16_t(e.comment.size()));
    append16(out, disk);
    append16(out, e.internalAttributes);
    append32(out, e.externalAttributes);
    append32(out, field32(localHeaderOffset));
    appendText(out, e.name);
    appendBytes(out, extra);
    appendBytes(out, e.comment);
    return out;
}

bool EndRecordFields::needsZip64() const {
    // Counts are marked in 16-bit fields, sizes and offsets in 32-bit ones.
    return entriesOnThisDisk >= kMark16 || totalEntries >= kMark16 || directorySize >= kMark32 ||
           directoryOffset >= kMark32;
}

Bytes zip64EndRecords(const EndRecordFields& f, uint64_t at) {
    Bytes out;
    if (!f.needsZip64()) return out;
    append32(out, SIG_ZIP64_END_RECORD);
    // The size field counts the bytes after the signature and after itself, 4 + 8 = 12 bytes fewer
    // than the record.
    append64(out, ZIP64_END_RECORD_SIZE - 12);   // the bytes after the size field
    append16(out, VERSION_ZIP64);                 // made by
    append16(out, VERSION_ZIP64);                 // needed
    append32(out, f.thisDisk);
    append32(out, f.directoryDisk);
    append64(out, f.entriesOnThisDisk);
    append64(out, f.totalEntries);
    append64(out, f.directorySize);
    append64(out, f.directoryOffset);
    append32(out, SIG_ZIP64_LOCATOR);
    append32(out, f.thisDisk);                    // the disk of the ZIP64 end record
    append64(out, at);
    // Disks are numbered from 0, so the total is one more than this disk.
    append32(out, uint32_t(f.thisDisk) + 1);      // disks in all
    return out;
}

Bytes endRecord(const EndRecordFields& f, const Bytes& comment) {
    Bytes out;
    out.reserve(END_RECORD_SIZE + comment.size());
    append32(out, SIG_END_RECORD);
    append16(out, f.thisDisk);
    append16(out, f.directoryDisk);
    // A count written as the mark is held in full by the ZIP64 end record.
    append16(out, f.entriesOnThisDisk >= kMark16 ? kMark16 : uint16_t(f.entriesOnThisDisk));
    append16(out, f.totalEntries >= kMark16 ? kMark16 : uint16_t(f.totalEntries));
    append32(out, field32(f.directorySize));
    append32(out, field32(f.directoryOffset));
    // The comment must fit the 16-bit length; the reader took it from such a field.
    append16(out, uint16_t(comment.size()));
    appendBytes(out, comment);
    return out;
}
