// An input archive as mksfx understands it after checking: its entries in central-directory
// order with everything needed to write each one again, and its comment.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "builder/common/byte_order.h"
#include "codec/zipcrypt.h"
#include "format/zip_format.h"

struct ZipEntry {
    // From the central directory header (these win over the local header).
    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t modTime = 0;
    uint16_t modDate = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    std::string name;
    Bytes centralExtra;
    Bytes comment;
    // From the local header: the fields the stub reads there are kept as the writer made them.
    uint16_t localVersionNeeded = 0;
    uint16_t localFlags = 0;
    uint16_t localModTime = 0;
    uint16_t localModDate = 0;
    Bytes localExtra;
    // Where the entry's data (encryption header included) starts in the input.
    uint64_t dataOffset = 0;

    bool encrypted() const { return flags & FLAG_ENCRYPTED; }
    bool hasDescriptor() const { return localFlags & FLAG_DATA_DESCRIPTOR; }
};

struct ZipArchive {
    std::vector<ZipEntry> entries;
    Bytes comment;
};

// The records written for an entry, in the form the stub accepts (format/zip_format.h): the local
// header carries the central directory's CRC and sizes, also for an entry with a data descriptor.
Bytes localRecordHead(const ZipEntry& entry);    // local header, name and extra field
Bytes dataDescriptor(const ZipEntry& entry);     // 16 bytes with signature; empty without flag bit 3
Bytes centralRecord(const ZipEntry& entry, uint16_t disk, uint32_t localHeaderOffset);

struct EndRecordFields {
    uint16_t thisDisk = 0;
    uint16_t directoryDisk = 0;
    uint16_t entriesOnThisDisk = 0;
    uint16_t totalEntries = 0;
    uint32_t directorySize = 0;
    uint32_t directoryOffset = 0;  // on directoryDisk
};
Bytes endRecord(const EndRecordFields& fields, const Bytes& comment);
