// The builder's CRC-32 is the codec's: one table, one function, the same results as the stub's
// self-check by construction.
#include "builder/crc32.h"

#include "codec/crc32.h"

uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t length) {
    static const bool tableBuilt = (BuildCrcTable(), true);
    (void)tableBuilt;
    CrcRegister = ~crc;
    while (length > 0) {
        uint32_t piece = length > 0x40000000 ? 0x40000000 : static_cast<uint32_t>(length);
        UpdateCrc(data, piece);
        data += piece;
        length -= piece;
    }
    return ~CrcRegister;
}
