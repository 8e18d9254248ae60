// What a correct extraction of an archive gives, worked out without the stub's code: a walk
// over the records in file order as the ZIP format lays them out, and each entry's content
// from traditional decryption (written here) and zlib's raw inflate. The fuzz target compares
// a run that reported success against it.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "tests/fuzz/extraction/win32_standin/standin.h"

namespace oracle {

struct Entry {
    std::string name;
    bool folder = false;           // the name ends in '/' or '\'
    uint16_t flags = 0, method = 0, dosTime = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0, uncompressedSize = 0;   // ZIP64 field's where the header says 0xFFFFFFFF
    bool zip64 = false;            // a size came from the ZIP64 field: the descriptor has 8-byte sizes
    uint64_t dataAt = 0;           // first byte of the data (of the encryption header when encrypted)
};

// The records from start to the end record. Every entry's data is compressedSize bytes after
// its name and extra field, and a data descriptor (flag bit 3) is 16 bytes with its signature,
// as the building tool writes it (24 after a ZIP64 local header). A ZIP64 end record and locator
// may stand before the end record; an end record's count of 0xFFFF is then the ZIP64 one's. The one-disk marker PK00 may stand anywhere between records;
// anything else there ends the walk with a failure. No position beyond 4 GiB - 2 can be
// reached with the 32-bit seeks of the program under test, so the walk stops there too.
struct Walk {
    std::string failure;           // empty when the walk reached an end record
    std::vector<Entry> entries;    // in file order
    uint32_t centralHeaders = 0;
    uint64_t endEntriesOnDisk = 0, endEntriesTotal = 0;
    // The first folder entry with data and an uncompressed size other than 0, if any: the stub
    // passes over a folder entry's data only when that size is 0 (read_local_header.cpp) and
    // walks any other as records, so from there on its walk and this one part.
    std::string folderWithData;
};
Walk WalkArchive(const standin::FileImage& file, uint64_t start);

// The bytes a correct extraction of entry writes with password (null for none), at most
// limit of them. *complete is set when the data held a whole stream (stored data is always
// whole); *refused when zlib found the data invalid (then the result is what came before, and
// *why holds zlib's message).
std::vector<uint8_t> EntryContent(const standin::FileImage& file, const Entry& entry, const char* password,
                                  size_t limit, bool* complete, bool* refused, std::string* why);

uint32_t Crc32(const std::vector<uint8_t>& bytes);

}  // namespace oracle
