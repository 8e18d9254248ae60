// Names and headers of the parts beside a self-extractor.
#include "format/part_file.h"
#include "format/path_separator.h"

static void Put32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; i++) out[i] = (uint8_t)(value >> (8 * i));
}

void PartHeaderBytes(uint8_t* out, uint16_t part, uint32_t buildLow, uint32_t buildHigh) {
    const char magic[8] = { 'B', 'R', 'V', 'P', 'A', 'R', 'T', 0x1A };
    for (int i = 0; i < 8; i++) out[i] = (uint8_t)magic[i];
    Put32(out + 8, part);   // the number, then two zero bytes
    Put32(out + 12, buildLow);
    Put32(out + 16, buildHigh);
}

void PartFileName(char* name, const char* selfPath, uint16_t part) {
    uint32_t length = 0, nameStart = 0;
    for (; selfPath[length]; length++) {
        name[length] = selfPath[length];
        // The last component starts after the last separator; the first character never counts.
        if (length > 1 && IsSeparator(selfPath[length - 1])) nameStart = length;
    }
    uint32_t at = length;
    for (uint32_t i = nameStart; i < length; i++)
        if (name[i] == '.') at = i;
    name[at++] = '.';
    name[at++] = 'z';
    if (part >= 100) name[at++] = (char)('0' + part / 100 % 10);
    name[at++] = (char)('0' + part / 10 % 10);
    name[at++] = (char)('0' + part % 10);
    name[at] = 0;
}
