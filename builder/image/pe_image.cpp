// Format notes: offsets inside the 224-byte PE32 optional header used here: 8 SizeOfInitializedData,
// 16 AddressOfEntryPoint, 32 SectionAlignment, 36 FileAlignment, 56 SizeOfImage, 60 SizeOfHeaders,
// 64 CheckSum, 92 NumberOfRvaAndSizes, 96 the data directories (8 bytes each; 4 = the certificate
// table). A section header: 0 Name[8], 8 VirtualSize, 12 VirtualAddress, 16 SizeOfRawData,
// 20 PointerToRawData, 36 Characteristics.
#include "builder/image/pe_image.h"

#include <algorithm>
#include <cstring>

#include "builder/common/build_error.h"

namespace {

const uint16_t kPe32Magic = 0x10B;
const unsigned kCertificateDirectory = 4;

bool isPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

uint64_t sectionEndInMemory(const PeSection& s, uint32_t alignment) {
    return alignUp(uint64_t(s.virtualAddress) + std::max(s.virtualSize, s.sizeOfRawData), alignment);
}

}  // namespace

PeLayout readPe(const Bytes& image, const std::string& name, PeReading reading) {
    const bool stub = reading == PeReading::Stub;
    auto bad = [&](const std::string& why) { refuse(name, (stub ? "not a usable stub: " : "not a self-extractor: ") + why); };
    if (image.size() < 64 || image[0] != 'M' || image[1] != 'Z') bad("no DOS header");
    PeLayout pe;
    pe.peOffset = get32(&image[60]);
    if (uint64_t(pe.peOffset) + 24 + PE_OPTIONAL_HEADER_SIZE > image.size()) bad("the PE header lies outside the file");
    const uint8_t* sig = &image[pe.peOffset];
    if (sig[0] != 'P' || sig[1] != 'E' || sig[2] || sig[3]) bad("no PE signature");
    const uint8_t* fileHeader = sig + 4;
    unsigned sectionCount = get16(fileHeader + 2);
    if (get16(fileHeader + 16) != PE_OPTIONAL_HEADER_SIZE) bad("not a standard PE32 optional header");
    pe.optionalHeaderOffset = pe.peOffset + 24;
    const uint8_t* opt = &image[pe.optionalHeaderOffset];
    if (get16(opt) != kPe32Magic) bad("not a 32-bit (PE32) image");
    pe.entryPoint = get32(opt + 16);
    pe.sectionAlignment = get32(opt + 32);
    pe.fileAlignment = get32(opt + 36);
    pe.sizeOfImage = get32(opt + 56);
    pe.sizeOfHeaders = get32(opt + 60);
    if (pe.fileAlignment != PE_FILE_ALIGNMENT) bad("its file alignment is not 0x200");
    if (!isPowerOfTwo(pe.sectionAlignment) || pe.sectionAlignment < pe.fileAlignment) bad("unusual section alignment");
    if (stub && get32(opt + 92) > kCertificateDirectory && get32(opt + 96 + 8 * kCertificateDirectory + 4) != 0)
        bad("it is signed; sign the finished self-extractor instead");

    pe.sectionTableOffset = pe.optionalHeaderOffset + PE_OPTIONAL_HEADER_SIZE;
    if (sectionCount == 0) bad("it has no sections");
    if (uint64_t(pe.sectionTableOffset) + uint64_t(PE_SECTION_HEADER_SIZE) * (sectionCount + (stub ? 1 : 0)) > image.size())
        bad("the section table lies outside the file");
    uint64_t firstRawData = pe.sizeOfHeaders;
    for (unsigned i = 0; i < sectionCount; ++i) {
        const uint8_t* h = &image[pe.sectionTableOffset + i * PE_SECTION_HEADER_SIZE];
        PeSection s;
        s.name.assign(reinterpret_cast<const char*>(h), strnlen(reinterpret_cast<const char*>(h), 8));
        s.virtualSize = get32(h + 8);
        s.virtualAddress = get32(h + 12);
        s.sizeOfRawData = get32(h + 16);
        s.pointerToRawData = get32(h + 20);
        s.characteristics = get32(h + 36);
        if (stub && s.name == "_brovik_") refuse(name, "not a usable stub: it already has a _brovik_ section (a finished self-extractor?)");
        if (s.sizeOfRawData && stub) {
            if (uint64_t(s.pointerToRawData) + s.sizeOfRawData > image.size()) bad("section " + s.name + " lies outside the file");
            firstRawData = std::min<uint64_t>(firstRawData, s.pointerToRawData);
        }
        pe.sections.push_back(s);
    }
    uint64_t slot = pe.sectionTableOffset + uint64_t(PE_SECTION_HEADER_SIZE) * sectionCount;
    if (!stub) return pe;
    if (slot + PE_SECTION_HEADER_SIZE > firstRawData ||
        !std::all_of(image.begin() + long(slot), image.begin() + long(slot + PE_SECTION_HEADER_SIZE),
                     [](uint8_t b) { return b == 0; }))
        bad("no room for one more section header before the first section's data");
    return pe;
}

void appendSection(Bytes& image, const PeLayout& pe, const NewSection& s, const std::string& name) {
    uint64_t virtualAddress = alignUp(pe.sizeOfImage, pe.sectionAlignment);
    for (const PeSection& old : pe.sections)
        virtualAddress = std::max(virtualAddress, sectionEndInMemory(old, pe.sectionAlignment));
    uint64_t sizeOfImage = alignUp(virtualAddress + s.virtualSize, pe.sectionAlignment);
    if (sizeOfImage > 0xFFFFFFFFu) refuse(name, "the self-extractor's image would exceed 4 GiB in memory");

    uint8_t* h = &image[pe.sectionTableOffset + pe.sections.size() * PE_SECTION_HEADER_SIZE];
    for (int i = 0; i < 8; ++i) h[i] = uint8_t(s.name[i]);
    put32(h + 8, s.virtualSize);
    put32(h + 12, uint32_t(virtualAddress));
    put32(h + 16, s.sizeOfRawData);
    put32(h + 20, s.pointerToRawData);
    put32(h + 24, 0);  // PointerToRelocations
    put32(h + 28, 0);  // PointerToLinenumbers
    put16(h + 32, 0);  // NumberOfRelocations
    put16(h + 34, 0);  // NumberOfLinenumbers
    put32(h + 36, s.characteristics);

    uint8_t* fileHeader = &image[pe.peOffset + 4];
    put16(fileHeader + 2, uint16_t(pe.sections.size() + 1));
    uint8_t* opt = &image[pe.optionalHeaderOffset];
    put32(opt + 8, get32(opt + 8) + s.sizeOfRawData);
    put32(opt + 56, uint32_t(sizeOfImage));
    put32(opt + 64, 0);
}
