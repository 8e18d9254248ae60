#include "builder/crc32.h"

namespace {

struct CrcTable {
    uint32_t entry[256];
    CrcTable() {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t r = n;
            for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
            entry[n] = r;
        }
    }
};

const CrcTable& table() {
    static const CrcTable instance;
    return instance;
}

}  // namespace

uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t length) {
    const uint32_t* t = table().entry;
    uint32_t reg = ~crc;
    for (size_t i = 0; i < length; ++i) reg = t[(reg ^ data[i]) & 0xFF] ^ (reg >> 8);
    return ~reg;
}
