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
    uint64_t compressedSize = 0;     // the ZIP64 field's where the header says 0xFFFFFFFF
    uint64_t uncompressedSize = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    std::string name;
    Bytes centralExtra;              // extra fields are kept without a ZIP64 field: the records
                                     // written get one of their own when they need it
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
    // A size that the 32-bit fields cannot hold (0xFFFFFFFF is the ZIP64 mark): the local header
    // then carries both sizes in a ZIP64 field and the data descriptor has 8-byte sizes.
    bool needsZip64() const { return compressedSize >= 0xFFFFFFFFu || uncompressedSize >= 0xFFFFFFFFu; }
};

struct ZipArchive {
    std::vector<ZipEntry> entries;
    Bytes comment;
};

// The records written for an entry, in the form the stub accepts (format/zip_format.h): the local
// header carries the central directory's CRC and sizes, also for an entry with a data descriptor.
// ZIP64 fields and records are written only where a value needs them, so archives that fit the
// 32-bit fields come out as they always did.
Bytes localRecordHead(const ZipEntry& entry);    // local header, name and extra field
Bytes dataDescriptor(const ZipEntry& entry);     // 16 (ZIP64: 24) bytes with signature; empty without flag bit 3
Bytes centralRecord(const ZipEntry& entry, uint16_t disk, uint64_t localHeaderOffset);

struct EndRecordFields {
    uint16_t thisDisk = 0;
    uint16_t directoryDisk = 0;
    uint64_t entriesOnThisDisk = 0;
    uint64_t totalEntries = 0;
    uint64_t directorySize = 0;
    uint64_t directoryOffset = 0;  // on directoryDisk
    bool needsZip64() const;
};
// The ZIP64 end record and its locator that go right before the end record when the fields need
// them (at: the absolute offset of their first byte); else nothing.
Bytes zip64EndRecords(const EndRecordFields& fields, uint64_t at);
Bytes endRecord(const EndRecordFields& fields, const Bytes& comment);
// Refuses (BuildError naming subject) an entry whose extra field leaves no room for the ZIP64
// field it needs.
void checkZip64Room(const ZipEntry& entry, const std::string& subject);
