// Reads the PE32 headers of a stub or a finished self-extractor and adds the _brovik_ section;
// the fields it touches are named in format/pe_offsets.h.
#include "builder/image/pe_image.h"

#include <algorithm>
#include <cstring>

#include "builder/common/build_error.h"

namespace {

// v & (v - 1) clears the lowest set bit, so it is zero only for a single bit; zero itself is
// excluded first.
bool isPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

// A section covers the larger of its virtual and raw sizes, rounded up: address 0x3000 with sizes
// 0x1234 and 0x1400 under alignment 0x1000 ends at 0x5000.
uint64_t sectionEndInMemory(const PeSection& s, uint32_t alignment) {
    return alignUp(uint64_t(s.virtualAddress) + std::max(s.virtualSize, s.sizeOfRawData), alignment);
}

}  // namespace

// Reading a stub adds three refusals to the shared header checks: a signed stub, one that already
// has a _brovik_ section, and one without a zeroed slot for another section header. A finished
// self-extractor is read without them and without bounds checks on its sections.
PeLayout readPe(const Bytes& image, const std::string& name, PeReading reading) {
    const bool stub = reading == PeReading::Stub;
    auto bad = [&](const std::string& why) { refuse(name, (stub ? "not a usable stub: " : "not a self-extractor: ") + why); };
    if (image.size() < DOS_HEADER_SIZE || image[0] != 'M' || image[1] != 'Z') bad("no DOS header");
    PeLayout pe;
    pe.peOffset = get32(&image[DOS_PE_OFFSET_FIELD]);
    // Checked in 64 bits so a large peOffset cannot wrap; it covers the bytes up to the section
    // table, so the signature, file header and optional header reads below stay in the image.
    if (uint64_t(pe.peOffset) + PE_SECTION_TABLE_FROM_SIGNATURE > image.size()) bad("the PE header lies outside the file");
    const uint8_t* sig = &image[pe.peOffset];
    if (sig[0] != 'P' || sig[1] != 'E' || sig[2] || sig[3]) bad("no PE signature");
    const uint8_t* fileHeader = sig + PE_SIGNATURE_SIZE;
    unsigned sectionCount = get16(fileHeader + FILE_NUMBER_OF_SECTIONS);
    if (get16(fileHeader + FILE_SIZE_OF_OPTIONAL_HEADER) != PE_OPTIONAL_HEADER_SIZE) bad("not a standard PE32 optional header");
    pe.optionalHeaderOffset = pe.peOffset + PE_OPTIONAL_HEADER_FROM_SIGNATURE;
    const uint8_t* opt = &image[pe.optionalHeaderOffset];
    if (get16(opt + OPT_MAGIC) != PE32_MAGIC) bad("not a 32-bit (PE32) image");
    pe.entryPoint = get32(opt + OPT_ENTRY_POINT);
    pe.sectionAlignment = get32(opt + OPT_SECTION_ALIGNMENT);
    pe.fileAlignment = get32(opt + OPT_FILE_ALIGNMENT);
    pe.sizeOfImage = get32(opt + OPT_SIZE_OF_IMAGE);
    pe.sizeOfHeaders = get32(opt + OPT_SIZE_OF_HEADERS);
    if (pe.fileAlignment != PE_FILE_ALIGNMENT) bad("its file alignment is not 0x200");
    if (!isPowerOfTwo(pe.sectionAlignment) || pe.sectionAlignment < pe.fileAlignment) bad("unusual section alignment");
    // Checked only when the header lists enough directories to include the certificate entry; a
    // nonzero size means the stub carries a signature.
    if (stub && get32(opt + OPT_NUMBER_OF_RVA_AND_SIZES) > DIRECTORY_CERTIFICATES &&
        get32(opt + OPT_DATA_DIRECTORIES + DATA_DIRECTORY_SIZE * DIRECTORY_CERTIFICATES + 4 /* its size */) != 0)
        bad("it is signed; sign the finished self-extractor instead");

    pe.sectionTableOffset = pe.optionalHeaderOffset + PE_OPTIONAL_HEADER_SIZE;
    if (sectionCount == 0) bad("it has no sections");
    // A stub needs one header more than it has, for the section appendSection writes.
    if (uint64_t(pe.sectionTableOffset) + uint64_t(PE_SECTION_HEADER_SIZE) * (sectionCount + (stub ? 1 : 0)) > image.size())
        bad("the section table lies outside the file");
    // Starts at SizeOfHeaders and falls to the lowest raw-data offset of any stub section with
    // data: the new header must end before it.
    uint64_t firstRawData = pe.sizeOfHeaders;
    for (unsigned i = 0; i < sectionCount; ++i) {
        const uint8_t* h = &image[pe.sectionTableOffset + i * PE_SECTION_HEADER_SIZE];
        PeSection s;
        s.name.assign(reinterpret_cast<const char*>(h), strnlen(reinterpret_cast<const char*>(h), SECTION_NAME_SIZE));
        s.virtualSize = get32(h + SECTION_VIRTUAL_SIZE);
        s.virtualAddress = get32(h + SECTION_VIRTUAL_ADDRESS);
        s.sizeOfRawData = get32(h + SECTION_SIZE_OF_RAW_DATA);
        s.pointerToRawData = get32(h + SECTION_POINTER_TO_RAW_DATA);
        s.characteristics = get32(h + SECTION_CHARACTERISTICS);
        if (stub && s.name == "_brovik_") refuse(name, "not a usable stub: it already has a _brovik_ section (a finished self-extractor?)");
        if (s.sizeOfRawData && stub) {
            if (uint64_t(s.pointerToRawData) + s.sizeOfRawData > image.size()) bad("section " + s.name + " lies outside the file");
            firstRawData = std::min<uint64_t>(firstRawData, s.pointerToRawData);
        }
        pe.sections.push_back(s);
    }
    uint64_t slot = pe.sectionTableOffset + uint64_t(PE_SECTION_HEADER_SIZE) * sectionCount;
    if (!stub) return pe;
    // For example, a table at 0x178 with 4 headers of 40 bytes puts the slot at 0x218; it fits
    // when 0x240 is at most firstRawData and those 40 bytes are all zero.
    if (slot + PE_SECTION_HEADER_SIZE > firstRawData ||
        !std::all_of(image.begin() + long(slot), image.begin() + long(slot + PE_SECTION_HEADER_SIZE),
                     [](uint8_t b) { return b == 0; }))
        bad("no room for one more section header before the first section's data");
    return pe;
}

void appendSection(Bytes& image, const PeLayout& pe, const NewSection& s, const std::string& name) {
    // Starts after SizeOfImage and moves past every section's end, so the new section overlaps
    // none of them.
    uint64_t virtualAddress = alignUp(pe.sizeOfImage, pe.sectionAlignment);
    for (const PeSection& old : pe.sections)
        virtualAddress = std::max(virtualAddress, sectionEndInMemory(old, pe.sectionAlignment));
    uint64_t sizeOfImage = alignUp(virtualAddress + s.virtualSize, pe.sectionAlignment);
    if (sizeOfImage > 0xFFFFFFFFu) refuse(name, "the self-extractor's image would exceed 4 GiB in memory");

    // The slot readPe checked for a stub: right after the existing headers.
    uint8_t* h = &image[pe.sectionTableOffset + pe.sections.size() * PE_SECTION_HEADER_SIZE];
    for (unsigned i = 0; i < SECTION_NAME_SIZE; ++i) h[i] = uint8_t(s.name[i]);
    put32(h + SECTION_VIRTUAL_SIZE, s.virtualSize);
    put32(h + SECTION_VIRTUAL_ADDRESS, uint32_t(virtualAddress));
    put32(h + SECTION_SIZE_OF_RAW_DATA, s.sizeOfRawData);
    put32(h + SECTION_POINTER_TO_RAW_DATA, s.pointerToRawData);
    put32(h + SECTION_POINTER_TO_RELOCATIONS, 0);
    put32(h + SECTION_POINTER_TO_LINENUMBERS, 0);
    put16(h + SECTION_NUMBER_OF_RELOCATIONS, 0);
    put16(h + SECTION_NUMBER_OF_LINENUMBERS, 0);
    put32(h + SECTION_CHARACTERISTICS, s.characteristics);

    uint8_t* fileHeader = &image[pe.peOffset + PE_SIGNATURE_SIZE];
    put16(fileHeader + FILE_NUMBER_OF_SECTIONS, uint16_t(pe.sections.size() + 1));
    uint8_t* opt = &image[pe.optionalHeaderOffset];
    put32(opt + OPT_SIZE_OF_INITIALIZED_DATA, get32(opt + OPT_SIZE_OF_INITIALIZED_DATA) + s.sizeOfRawData);
    put32(opt + OPT_SIZE_OF_IMAGE, uint32_t(sizeOfImage));
    // The old checksum no longer matches the changed image, so it is cleared, not recomputed.
    put32(opt + OPT_CHECKSUM, 0);
}
