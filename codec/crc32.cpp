// CRC-32 of the ZIP format, computed sixteen bytes per step ("slicing by sixteen").
//
// CrcTable is the standard byte table; the decryption keys use it directly. Fifteen further
// tables extend it: SliceTables[k][n] is the CRC register after the byte n has been followed
// by k + 1 zero bytes, so the register can absorb sixteen input bytes with sixteen independent
// lookups instead of sixteen dependent ones. The result is bit for bit the byte-at-a-time CRC.
//
// The tables are built at run time (once, at start-up) rather than stored: 16 KB of zeroed
// data costs the stub nothing in file size, stored tables would.
//
// Measured (tests/bench, 6.4 MB corpus): slicing by 16 ran at about 2.5 GB/s against 1.5 to
// 1.9 GB/s for slicing by 8 on the same machine; zlib's crc32 about 3.3 GB/s.
#include "codec/crc32.h"

uint32_t CrcTable[256];
uint32_t CrcRegister;

namespace {

enum { SLICES = 16 };

// The CRC-32 polynomial x^32 + x^26 + x^23 + x^22 + x^16 + x^12 + x^11 + x^10 + x^8 + x^7 + x^5 +
// x^4 + x^2 + x + 1 with its bits reversed (x^0 in bit 31), as the register shifts right.
const uint32_t REFLECTED_POLYNOMIAL = 0xEDB88320u;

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
            r = ((r ^ d) & 1) ? (r >> 1) ^ REFLECTED_POLYNOMIAL : r >> 1;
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

// Format notes: the byte order of the four words is fixed (LoadLittle32), so the code is right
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
        uint32_t w0 = LoadLittle32(data) ^ crc;
        uint32_t w1 = LoadLittle32(data + 4);
        uint32_t w2 = LoadLittle32(data + 8);
        uint32_t w3 = LoadLittle32(data + 12);
        crc = t[14][w0 & 0xFF] ^ t[13][(w0 >> 8) & 0xFF] ^ t[12][(w0 >> 16) & 0xFF] ^ t[11][w0 >> 24] ^
              t[10][w1 & 0xFF] ^ t[9][(w1 >> 8) & 0xFF] ^ t[8][(w1 >> 16) & 0xFF] ^ t[7][w1 >> 24] ^
              t[6][w2 & 0xFF] ^ t[5][(w2 >> 8) & 0xFF] ^ t[4][(w2 >> 16) & 0xFF] ^ t[3][w2 >> 24] ^
              t[2][w3 & 0xFF] ^ t[1][(w3 >> 8) & 0xFF] ^ t[0][(w3 >> 16) & 0xFF] ^ CrcTable[w3 >> 24];
        data += SLICES;
        length -= SLICES;
    }
    while (length-- != 0) crc = CrcByte(crc, *data++);
    CrcRegister = crc;
}
