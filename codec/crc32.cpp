// CRC-32 of the ZIP format, computed eight bytes per step ("slicing by eight").
//
// CrcTable is the standard byte table; the decryption keys use it directly. Seven further
// tables extend it: SliceTables[k][n] is the CRC register after the byte n has been followed
// by k + 1 zero bytes, so the register can absorb eight input bytes with eight independent
// lookups instead of eight dependent ones. The result is bit for bit the byte-at-a-time CRC.
//
// The tables are built at run time (once, at start-up) rather than stored: 8 KB of zeroed data
// costs the stub nothing in file size, stored tables would.
#include "codec/crc32.h"

uint32_t CrcTable[256];
uint32_t CrcRegister;

namespace {

enum { SLICES = 8 };

uint32_t SliceTables[SLICES - 1][256];

inline uint32_t LoadLittle32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

inline uint32_t CrcByte(uint32_t crc, uint8_t b) {
    return CrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
}

}  // namespace

void BuildCrcTable() {
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t r = 0, d = n;
        for (int bit = 0; bit < 8; bit++) {
            r = ((r ^ d) & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
            d >>= 1;
        }
        CrcTable[n] = r;
    }
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t r = CrcTable[n];
        for (int k = 0; k < SLICES - 1; k++) {
            r = CrcByte(r, 0);
            SliceTables[k][n] = r;
        }
    }
}

// Format notes: the byte order of the two words is fixed (LoadLittle32), so the code is right
// on any host; on x86 the compilers turn the byte loads into one load each.
void UpdateCrc(const uint8_t* data, uint32_t length) {
    uint32_t crc = CrcRegister;
    // Single bytes until the pointer is 4-aligned, so the word loads below are aligned.
    while (length != 0 && ((uintptr_t)data & 3) != 0) {
        crc = CrcByte(crc, *data++);
        length--;
    }
    const uint32_t(*t)[256] = SliceTables;
    while (length >= SLICES) {
        uint32_t lo = LoadLittle32(data) ^ crc;
        uint32_t hi = LoadLittle32(data + 4);
        crc = t[6][lo & 0xFF] ^ t[5][(lo >> 8) & 0xFF] ^ t[4][(lo >> 16) & 0xFF] ^ t[3][lo >> 24] ^
              t[2][hi & 0xFF] ^ t[1][(hi >> 8) & 0xFF] ^ t[0][(hi >> 16) & 0xFF] ^ CrcTable[hi >> 24];
        data += SLICES;
        length -= SLICES;
    }
    while (length-- != 0) crc = CrcByte(crc, *data++);
    CrcRegister = crc;
}
