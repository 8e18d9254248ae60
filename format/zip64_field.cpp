/*
 * Reads the 64-bit sizes and offset from a header's ZIP64 extended information field. Only the
 * values the caller points at are filled, in the fixed order uncompressed size, compressed size,
 * local header offset, 8 bytes each; a value not wanted takes no room in the field.
 */
#include "format/zip64_field.h"

static uint16_t Read16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

static uint64_t Read64(const uint8_t* p) {
    uint32_t low = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    uint32_t high = (uint32_t)p[4] | (uint32_t)p[5] << 8 | (uint32_t)p[6] << 16 | (uint32_t)p[7] << 24;
    return (uint64_t)high << 32 | low;
}

bool TakeZip64Values(const uint8_t* extra, uint32_t length, const Zip64Wanted& wanted) {
    uint64_t* const order[3] = {wanted.uncompressedSize, wanted.compressedSize, wanted.localHeaderOffset};
    uint32_t needed = 0;
    for (uint64_t* value : order)
        if (value) needed += 8;
    // With nothing wanted, extra is never read.
    if (needed == 0) return true;
    // The extra field is a row of blocks: tag (2 bytes), size (2 bytes), data.
    for (uint32_t at = 0; length - at >= 4;) {
        uint16_t tag = Read16(extra + at), size = Read16(extra + at + 2);
        // A block whose size runs past the extra field's end ends the search with false.
        if (size > length - at - 4) return false;
        if (tag == ZIP64_FIELD_TAG) {
            // Two wanted values need 16 bytes; a shorter field is refused.
            if (size < needed) return false;
            const uint8_t* data = extra + at + 4;
            for (uint64_t* value : order) {
                if (!value) continue;
                *value = Read64(data);
                data += 8;
            }
            return true;
        }
        at += 4 + size;
    }
    return false;
}
