// The tests' own reading of a finished self-extractor and of ZIP records, written apart from
// mksfx so that the tests do not check mksfx against itself.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

struct HeaderView {
    size_t at = 0;  // file offset of the record
    uint32_t stubCrc, archiveOffset, configOffset, endRecordOffset, totalUncompressed, flags;
    uint32_t reserved32, reserved36;
    uint16_t reserved40, completeMarker;
    uint32_t reserved44, reserved48;
    uint16_t reserved52;
    uint32_t entryPoint;
    uint16_t reserved58;
};
// Finds the record by its magic (the first occurrence) and reads its fields.
HeaderView readHeaderRecord(const Bytes& file);

struct SectionView {
    std::string name;  // the 8 bytes of the name field, as they stand
    uint32_t virtualSize, virtualAddress, rawSize, rawPointer, characteristics;
};
struct PeView {
    uint32_t peOffset, entryPoint, sectionAlignment, sizeOfImage, checkSum;
    std::vector<SectionView> sections;
};
PeView readPeView(const Bytes& file);

// The strings of the configuration block, split at its NULs.
std::vector<std::string> configStrings(const Bytes& file, const HeaderView& header);

// Where the section table starts (e_lfanew + 248): the default self-check covers the file from here.
size_t sectionTableAt(const Bytes& file);

// CRC-32 of file[from .. to) with the stubCrc field counted as zero (zlib's crc32).
uint32_t crcWithFieldZeroed(const Bytes& file, size_t from, size_t to, size_t recordAt);

struct CentralEntry {
    std::string name;
    uint16_t flags, method, disk, modTime, modDate, versionNeeded;
    uint32_t crc, compressedSize, uncompressedSize, localOffset, externalAttributes;
};
struct EndView {
    uint16_t thisDisk, directoryDisk, entriesHere, totalEntries, commentLength;
    uint32_t directorySize, directoryOffset;
};
EndView readEnd(const Bytes& bytes, size_t at);
// Reads count central directory records starting at bytes[at].
std::vector<CentralEntry> readCentralDirectory(const Bytes& bytes, size_t at, unsigned count);
// Finds the end record of a plain ZIP file (scanning back) and reads its directory.
std::vector<CentralEntry> readZipDirectory(const Bytes& zip, EndView* end = nullptr);
