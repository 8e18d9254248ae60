#include "builder/zip_input/zip_model.h"

Bytes localRecordHead(const ZipEntry& e) {
    Bytes out;
    out.reserve(LOCAL_HEADER_SIZE + e.name.size() + e.localExtra.size());
    append32(out, SIG_LOCAL_HEADER);
    append16(out, e.localVersionNeeded);
    append16(out, e.localFlags);
    append16(out, e.method);
    append16(out, e.localModTime);
    append16(out, e.localModDate);
    append32(out, e.crc);
    append32(out, e.compressedSize);
    append32(out, e.uncompressedSize);
    append16(out, uint16_t(e.name.size()));
    append16(out, uint16_t(e.localExtra.size()));
    appendText(out, e.name);
    appendBytes(out, e.localExtra);
    return out;
}

Bytes dataDescriptor(const ZipEntry& e) {
    Bytes out;
    if (!e.hasDescriptor()) return out;
    append32(out, SIG_DATA_DESCRIPTOR);
    append32(out, e.crc);
    append32(out, e.compressedSize);
    append32(out, e.uncompressedSize);
    return out;
}

Bytes centralRecord(const ZipEntry& e, uint16_t disk, uint32_t localHeaderOffset) {
    Bytes out;
    out.reserve(CENTRAL_HEADER_SIZE + e.name.size() + e.centralExtra.size() + e.comment.size());
    append32(out, SIG_CENTRAL_HEADER);
    append16(out, e.versionMadeBy);
    append16(out, e.versionNeeded);
    append16(out, e.flags);
    append16(out, e.method);
    append16(out, e.modTime);
    append16(out, e.modDate);
    append32(out, e.crc);
    append32(out, e.compressedSize);
    append32(out, e.uncompressedSize);
    append16(out, uint16_t(e.name.size()));
    append16(out, uint16_t(e.centralExtra.size()));
    append16(out, uint16_t(e.comment.size()));
    append16(out, disk);
    append16(out, e.internalAttributes);
    append32(out, e.externalAttributes);
    append32(out, localHeaderOffset);
    appendText(out, e.name);
    appendBytes(out, e.centralExtra);
    appendBytes(out, e.comment);
    return out;
}

Bytes endRecord(const EndRecordFields& f, const Bytes& comment) {
    Bytes out;
    out.reserve(END_RECORD_SIZE + comment.size());
    append32(out, SIG_END_RECORD);
    append16(out, f.thisDisk);
    append16(out, f.directoryDisk);
    append16(out, f.entriesOnThisDisk);
    append16(out, f.totalEntries);
    append32(out, f.directorySize);
    append32(out, f.directoryOffset);
    append16(out, uint16_t(comment.size()));
    appendBytes(out, comment);
    return out;
}
