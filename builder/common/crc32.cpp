// The builder's CRC-32 is the codec's: one table, one function, the same results as the stub's
// self-check by construction. The codec keeps its running value in one global register (the
// stub has one thread), so the packing threads take turns through a mutex; a turn is one block
// of up to 1 MiB, a fraction of the time its deflating takes.
#include "builder/common/crc32.h"

#include <mutex>

#include "codec/crc32.h"
#include "codec/self_check.h"

namespace {
std::mutex crcRegisterOwner;
}

void ensureCrcTable() {
    static const bool tableBuilt = (BuildCrcTable(), true);
    (void)tableBuilt;
}

uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t length) {
    ensureCrcTable();
    std::lock_guard<std::mutex> turn(crcRegisterOwner);
    CrcRegister = ~crc;
    while (length > 0) {
        uint32_t piece = length > 0x40000000 ? 0x40000000 : static_cast<uint32_t>(length);
        UpdateCrc(data, piece);
        data += piece;
        length -= piece;
    }
    return ~CrcRegister;
}

bool selfCheckCrcOf(const std::vector<uint8_t>& head, uint32_t headerOffset, uint32_t archiveOffset, uint32_t flags,
                    uint32_t& crc) {
    if (archiveOffset > head.size()) return false;
    std::vector<uint8_t> covered(head.begin(), head.begin() + archiveOffset);  // its stubCrc field is zeroed
    ensureCrcTable();
    std::lock_guard<std::mutex> turn(crcRegisterOwner);
    return SelfCheckCrc(covered.data(), archiveOffset, headerOffset, flags, &crc);
}
