// The ZIP64 extended-information extra field (tag 0x0001): the 64-bit values of the size and
// offset fields that hold 0xFFFFFFFF. No Windows header: the stub and mksfx read it alike.
#pragma once
#include <stdint.h>

enum : uint16_t { ZIP64_FIELD_TAG = 0x0001 };
enum : uint32_t { ZIP64_MARK = 0xFFFFFFFF };

// The values a header asks the field for. Each pointer is null when its 32-bit field is not
// 0xFFFFFFFF (the field then does not hold it); the field holds the wanted ones in this order,
// 8 bytes each.
struct Zip64Wanted {
    uint64_t* uncompressedSize;
    uint64_t* compressedSize;
    uint64_t* localHeaderOffset;   // central headers only
};

// Fills the wanted values from the first ZIP64 field of extra (length bytes). False when one is
// wanted and there is no such field, or a block of the extra field runs past its end, or the
// ZIP64 field is too short for the wanted values. Nothing wanted: true, extra unread. (Values
// below 4 GiB are taken as they are: zip writes them for data read from a pipe.)
bool TakeZip64Values(const uint8_t* extra, uint32_t length, const Zip64Wanted& wanted);
