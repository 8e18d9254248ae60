// The few PE32 header fields mksfx reads in the stub, and the section entry it adds for the
// configuration block and the archive.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "builder/common/byte_order.h"
#include "format/pe_offsets.h"

struct PeSection {
    std::string name;  // up to 8 bytes, without padding NULs
    uint32_t virtualSize = 0;
    uint32_t virtualAddress = 0;
    uint32_t sizeOfRawData = 0;
    uint32_t pointerToRawData = 0;
    uint32_t characteristics = 0;
};

struct PeLayout {
    uint32_t peOffset = 0;             // e_lfanew: the "PE\0\0" signature
    uint32_t optionalHeaderOffset = 0;
    uint32_t sectionTableOffset = 0;
    uint32_t entryPoint = 0;           // AddressOfEntryPoint
    uint32_t sectionAlignment = 0;
    uint32_t fileAlignment = 0;
    uint32_t sizeOfImage = 0;
    uint32_t sizeOfHeaders = 0;
    std::vector<PeSection> sections;
};

enum : uint32_t { PE_FILE_ALIGNMENT = 0x200 };

enum class PeReading {
    Stub,      // a stub to complete: also no signature, no _brovik_ section, room for one more section header
    Finished,  // a finished self-extractor (--check), signed or not
};

// Reads and checks the headers of a PE32 image; refuses with "NAME: reason" unless the image is a
// PE32 program with the standard optional header, a file alignment of 0x200 and a sound section
// table (and, for a stub, what PeReading::Stub names).
PeLayout readPe(const Bytes& image, const std::string& name, PeReading reading = PeReading::Stub);

struct NewSection {
    const char* name;  // exactly 8 bytes are written
    uint32_t pointerToRawData;
    uint32_t sizeOfRawData;
    uint32_t virtualSize;
    uint32_t characteristics;
};

// Adds the section as the last entry of the table: places it after the last section in memory
// (section-aligned), raises NumberOfSections, SizeOfImage and SizeOfInitializedData, and clears
// the optional header's CheckSum (no longer right, and not checked for programs). Refuses when the
// virtual addresses would leave 32 bits.
void appendSection(Bytes& image, const PeLayout& pe, const NewSection& section, const std::string& name);
