#include "fake_stub.h"

#include <cstring>

namespace {

void put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, uint16_t(v));
    put16(b, at + 2, uint16_t(v >> 16));
}

void putSection(Bytes& b, size_t at, const char* name, uint32_t virtualSize, uint32_t virtualAddress, uint32_t rawSize,
                uint32_t rawPointer, uint32_t characteristics) {
    std::memcpy(&b[at], name, std::strlen(name));
    put32(b, at + 8, virtualSize);
    put32(b, at + 12, virtualAddress);
    put32(b, at + 16, rawSize);
    put32(b, at + 20, rawPointer);
    put32(b, at + 36, characteristics);
}

}  // namespace

Bytes makeFakeStub(const FakeStubShape& shape) {
    // Layout: headers 0..0x200, .text raw 0x200..0x400 (RVA 0x1000), .data raw 0x400..0x600 (RVA 0x2000).
    Bytes b(0x600, 0);
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3C, 0x40);  // e_lfanew
    std::memcpy(&b[0x40], "PE\0\0", 4);
    const size_t fileHeader = 0x44;
    put16(b, fileHeader + 0, 0x14C);   // Machine: i386
    put16(b, fileHeader + 2, 2);       // NumberOfSections
    put16(b, fileHeader + 16, 224);    // SizeOfOptionalHeader
    put16(b, fileHeader + 18, 0x0103); // relocations stripped, executable, 32-bit
    const size_t opt = 0x58;
    put16(b, opt + 0, 0x10B);          // Magic: PE32
    put32(b, opt + 4, 0x200);          // SizeOfCode
    put32(b, opt + 8, 0x200);          // SizeOfInitializedData
    put32(b, opt + 16, FAKE_ENTRY_POINT);
    put32(b, opt + 20, 0x1000);        // BaseOfCode
    put32(b, opt + 24, 0x2000);        // BaseOfData
    put32(b, opt + 28, 0x400000);      // ImageBase
    put32(b, opt + 32, 0x1000);        // SectionAlignment
    put32(b, opt + 36, 0x200);         // FileAlignment
    put16(b, opt + 40, 4);             // MajorOperatingSystemVersion
    put16(b, opt + 48, 4);             // MajorSubsystemVersion
    put32(b, opt + 56, FAKE_SIZE_OF_IMAGE);
    put32(b, opt + 60, 0x200);         // SizeOfHeaders
    put32(b, opt + 64, 0x1234);        // CheckSum (mksfx clears it)
    put16(b, opt + 68, 2);             // Subsystem: Windows GUI
    put32(b, opt + 72, 0x100000);      // SizeOfStackReserve
    put32(b, opt + 76, 0x1000);        // SizeOfStackCommit
    put32(b, opt + 80, 0x100000);      // SizeOfHeapReserve
    put32(b, opt + 84, 0x1000);        // SizeOfHeapCommit
    put32(b, opt + 92, 16);            // NumberOfRvaAndSizes
    if (shape.signedImage) {
        put32(b, opt + 96 + 8 * 4, 0x600);  // certificate table: file offset
        put32(b, opt + 96 + 8 * 4 + 4, 8);  // and size
    }
    const size_t table = opt + 224;
    putSection(b, table, ".text", 0x10, 0x1000, 0x200, 0x200, 0x60000020);
    putSection(b, table + 40, ".data", 0x100, 0x2000, 0x200, 0x400, 0xC0000040);
    if (shape.tableFull) {
        // A third, empty-looking section header fills the slot where the next one would go and
        // the first section's data begins right after it.
        put16(b, fileHeader + 2, 3);
        putSection(b, table + 80, ".bss", 0x100, 0x3000, 0, 0, 0xC0000080);
        put32(b, opt + 56, 0x4000);
        put32(b, table + 20, table + 120);  // .text raw data starts right after the table
        put32(b, opt + 60, uint32_t(table + 120));
    }
    b[0x200] = 0x31;  // xor eax, eax
    b[0x201] = 0xC0;
    b[0x202] = 0xC3;  // ret
    const char magic[8] = {'Q', 'K', 'T', 1, 's', 'f', 'x', 2};
    for (int i = 0; i < shape.magicCount; ++i) {
        size_t record = FAKE_RECORD_OFFSET + size_t(i) * 0x60;
        std::memcpy(&b[record], magic, 8);
        put16(b, record + 42, shape.completeMarker);
        put32(b, record + 44, 8);
    }
    b.resize(b.size() + shape.trailingBytes, 0xEE);
    return b;
}
