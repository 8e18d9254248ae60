// The self-check range and its CRC (codec/self_check.h). The comparison is the compiler's memcmp:
// the C runtime's natively, the stub's own (program/compiler_support.cpp) in the stub.
//
// Format notes: when the magic's last byte is the last byte of the range, part of the stubCrc
// field lies outside the range and only the part inside it is counted as zero.
#include "codec/self_check.h"

#include <stddef.h>

#include "codec/crc32.h"
#include "format/little_endian.h"
#include "format/pe_offsets.h"
#include "format/sfx_header.h"

enum { STUB_CRC_FIELD = offsetof(SfxHeaderRecord, stubCrc), STUB_CRC_SIZE = 4 };

int32_t FindSfxMagic(const uint8_t* image, uint32_t from, uint32_t length, const uint8_t* magic) {
    if (length < SFX_MAGIC_SIZE) return -1;
    for (uint32_t position = from; position <= length - SFX_MAGIC_SIZE; ++position)
        if (__builtin_memcmp(image + position, magic, SFX_MAGIC_SIZE) == 0) return (int32_t)position;
    return -1;
}

bool SelfCheckCrc(uint8_t* image, uint32_t length, uint32_t headerAt, uint32_t flags, uint32_t* crc) {
    uint32_t field = headerAt + STUB_CRC_FIELD;
    for (uint32_t i = field; i < field + STUB_CRC_SIZE && i < length; ++i) image[i] = 0;

    uint32_t start = 0;
    if (flags & SFX_CRC_FROM_SECTIONS) {
        if (length < DOS_HEADER_SIZE) return false;
        uint32_t peOffset = ReadLe32(image + DOS_PE_OFFSET_FIELD);
        if (peOffset > length || length - peOffset < PE_SECTION_TABLE_FROM_SIGNATURE) return false;
        start = peOffset + PE_SECTION_TABLE_FROM_SIGNATURE;
    }
    CrcRegister = 0xFFFFFFFF;
    UpdateCrc(image + start, length - start);
    *crc = ~CrcRegister;
    return true;
}
