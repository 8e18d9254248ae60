// The ZIP records as both sides read and write them: signatures, record sizes, the fields the
// stub reads, flag bits and methods. No Windows header: mksfx shares this file.
//
// Format notes: the stub never holds a signature whole in its image (a scanner looking for the
// appended archive must find only that one), so it compares against byte arrays completed at
// start-up and never uses the Signature values below in its code.
//
// The contract between the two sides. The stub walks the records front to back from the
// archive's first byte and never looks at the central directory's view of an entry (it reads
// its headers only for their lengths, to pass over them); so it accepts exactly this:
//   - records one after the other with nothing between them (in a spanned set, zeros up to a
//     disk's end are passed over): local header, name, extra field, the entry's data, then the
//     data descriptor when flag bit 3 is set; then the central directory (where the walk of a
//     spanned set ends) and the end record, whose two entry counts equal the number of local
//     headers walked;
//   - in each local header the true CRC-32 and sizes, also when flag bit 3 is set (the stub
//     never reads them from the descriptor);
//   - a data descriptor of DATA_DESCRIPTOR_SIZE bytes, its signature included (it is passed
//     over by that many bytes, unread);
//   - a folder entry (name ending in '/' or '\') with no data: its compressed bytes are passed
//     over only when its uncompressed size is 0;
//   - methods METHOD_STORED and METHOD_DEFLATED; FLAG_ENCRYPTED for the traditional encryption
//     only; names of at most SFX_NAME_MAX bytes (format/entry_name.h decides which bytes count).
// A ZIP file from another tool may break any of these (descriptors without a signature, zeros in
// the local header, a gap between records), so mksfx never appends one as it is: it reads it
// through its central directory and writes every record again in this form, and the folders it
// packs it writes in this form from the start.
#pragma once
#include <stdint.h>

// Little-endian values of the four signature bytes "PK..".
enum Signature : uint32_t {
    SIG_LOCAL_HEADER = 0x04034B50,
    SIG_CENTRAL_HEADER = 0x02014B50,
    SIG_END_RECORD = 0x06054B50,
    SIG_ZIP64_END_RECORD = 0x06064B50,
    SIG_ZIP64_LOCATOR = 0x07064B50,
    SIG_SPANNING = 0x08074B50,           // start of a spanned set
    SIG_DATA_DESCRIPTOR = 0x08074B50,    // the same four bytes in front of a data descriptor
    SIG_SPANNING_ONE_DISK = 0x30304B50,  // a spanned set that fitted on one disk
};

enum : uint32_t {
    SIGNATURE_SIZE = 4,
    LOCAL_HEADER_SIZE = 30,             // signature included
    CENTRAL_HEADER_SIZE = 46,
    END_RECORD_SIZE = 22,
    END_RECORD_COMMENT_LENGTH_AT = 20,  // offset of the comment-length field in the end record
    DATA_DESCRIPTOR_SIZE = 16,          // signature, CRC-32, compressed size, uncompressed size
    ZIP64_DATA_DESCRIPTOR_SIZE = 24,    // the same with 8-byte sizes, after a ZIP64 local header
    ZIP64_END_RECORD_FIXED_SIZE = 44,   // the ZIP64 end record after its signature and size field
    ZIP64_LOCATOR_SIZE = 20,            // signature included
};

// Where each field lies, counted from the record's signature, for readers and writers that take
// fields from raw bytes.
enum : uint32_t {
    LOCAL_VERSION_NEEDED_AT = 4,
    LOCAL_FLAGS_AT = 6,
    LOCAL_METHOD_AT = 8,
    LOCAL_TIME_AT = 10,
    LOCAL_DATE_AT = 12,
    LOCAL_CRC_AT = 14,
    LOCAL_COMPRESSED_SIZE_AT = 18,
    LOCAL_UNCOMPRESSED_SIZE_AT = 22,
    LOCAL_NAME_LENGTH_AT = 26,
    LOCAL_EXTRA_LENGTH_AT = 28,

    CENTRAL_MADE_BY_AT = 4,
    CENTRAL_VERSION_NEEDED_AT = 6,
    CENTRAL_FLAGS_AT = 8,
    CENTRAL_METHOD_AT = 10,
    CENTRAL_TIME_AT = 12,
    CENTRAL_DATE_AT = 14,
    CENTRAL_CRC_AT = 16,
    CENTRAL_COMPRESSED_SIZE_AT = 20,
    CENTRAL_UNCOMPRESSED_SIZE_AT = 24,
    CENTRAL_NAME_LENGTH_AT = 28,
    CENTRAL_EXTRA_LENGTH_AT = 30,
    CENTRAL_COMMENT_LENGTH_AT = 32,
    CENTRAL_START_DISK_AT = 34,
    CENTRAL_INTERNAL_ATTRIBUTES_AT = 36,
    CENTRAL_EXTERNAL_ATTRIBUTES_AT = 38,
    CENTRAL_LOCAL_OFFSET_AT = 42,

    END_THIS_DISK_AT = 4,
    END_DIRECTORY_DISK_AT = 6,
    END_ENTRIES_HERE_AT = 8,
    END_TOTAL_ENTRIES_AT = 10,
    END_DIRECTORY_SIZE_AT = 12,
    END_DIRECTORY_OFFSET_AT = 16,

    ZIP64_END_RECORD_SIZE = 56,         // signature included, without extensible data
    ZIP64_END_SIZE_AT = 4,              // 8 bytes: the bytes after this field
    ZIP64_END_THIS_DISK_AT = 16,
    ZIP64_END_DIRECTORY_DISK_AT = 20,
    ZIP64_END_ENTRIES_HERE_AT = 24,     // 8 bytes each from here
    ZIP64_END_TOTAL_ENTRIES_AT = 32,
    ZIP64_END_DIRECTORY_SIZE_AT = 40,
    ZIP64_END_DIRECTORY_OFFSET_AT = 48,
    ZIP64_LOCATOR_END_DISK_AT = 4,
    ZIP64_LOCATOR_END_OFFSET_AT = 8,    // 8 bytes
    ZIP64_LOCATOR_DISKS_AT = 16,
};

// Version needed to extract: 2.0 for deflate and encryption, 4.5 for ZIP64 records.
enum : uint16_t { VERSION_DEFLATE = 20, VERSION_ZIP64 = 45 };

// General-purpose flag bits that matter to either side.
enum : uint16_t {
    FLAG_ENCRYPTED = 0x0001,
    FLAG_DATA_DESCRIPTOR = 0x0008,
    FLAG_PATCHED_DATA = 0x0020,
    FLAG_STRONG_ENCRYPTION = 0x0040,
    FLAG_UTF8_NAME = 0x0800,            // the name (and comment) are UTF-8
    FLAG_MASKED_DIRECTORY = 0x2000,
};

enum : uint16_t { METHOD_STORED = 0, METHOD_DEFLATED = 8 };

#pragma pack(push, 1)
// The 26 bytes after a local file header's signature.
struct LocalHeaderRecord {
    uint16_t versionNeeded;
    uint16_t flags;            // FLAG_ENCRYPTED, FLAG_DATA_DESCRIPTOR
    uint16_t method;           // METHOD_STORED, METHOD_DEFLATED
    uint16_t dosTime;
    uint16_t dosDate;
    uint32_t crc32;
    uint32_t compressedSize;   // the stub counts the entry's bytes not yet read down in it
    uint32_t uncompressedSize;
    uint16_t nameLength;
    uint16_t extraLength;
};
// The 42 bytes after a central directory header's signature; the stub uses the three lengths.
struct CentralHeaderRecord {
    uint8_t unused[24];
    uint16_t nameLength;
    uint16_t extraLength;
    uint16_t commentLength;
    uint8_t unusedTail[12];
};
// The 18 bytes after the end record's signature; the stub uses the entry count and the comment
// length.
struct EndRecordBody {
    uint16_t thisDisk;
    uint16_t directoryDisk;
    uint16_t entriesOnThisDisk;
    uint16_t totalEntries;
    uint32_t directorySize;
    uint32_t directoryOffset;
    uint16_t commentLength;
};
// The ZIP64 end record after its signature, up to its extensible data; the stub uses the size and
// the entry counts.
struct Zip64EndRecordBody {
    uint64_t recordSize;       // bytes after this field
    uint16_t versionMadeBy;
    uint16_t versionNeeded;
    uint32_t thisDisk;
    uint32_t directoryDisk;
    uint64_t entriesOnThisDisk;
    uint64_t totalEntries;
    uint64_t directorySize;
    uint64_t directoryOffset;
};
#pragma pack(pop)
static_assert(sizeof(LocalHeaderRecord) == LOCAL_HEADER_SIZE - SIGNATURE_SIZE, "local header");
static_assert(sizeof(CentralHeaderRecord) == CENTRAL_HEADER_SIZE - SIGNATURE_SIZE, "central header");
static_assert(sizeof(EndRecordBody) == END_RECORD_SIZE - SIGNATURE_SIZE, "end record");
static_assert(sizeof(Zip64EndRecordBody) == 8 + ZIP64_END_RECORD_FIXED_SIZE, "ZIP64 end record");
