// Entry names: the choice between the stored bytes, UTF-8 by bit 11 and the Unicode Path extra
// field; strict UTF-8 decoding; the safe-name rule on what the system will be given.
#include "format/entry_name.h"

#include "format/little_endian.h"
#include "format/safe_name.h"
#include "format/zip_format.h"

// The shortest code point each length of sequence may carry; anything below it is an overlong
// form. Lead bytes C0 and C1 could only start overlong two-byte forms and are refused at once.
//   lead       continuation bytes   payload bits   shortest
//   00-7F      0                    7              U+0000
//   C2-DF      1                    5+6            U+0080
//   E0-EF      2                    4+6+6          U+0800
//   F0-F4      3                    3+6+6+6        U+10000
int32_t DecodeUtf8(const uint8_t* bytes, uint32_t length, uint16_t* wide, uint32_t capacity) {
    uint32_t units = 0;
    for (uint32_t i = 0; i < length;) {
        uint32_t lead = bytes[i++], following, point, shortest;
        if (lead < 0x80) {
            following = 0, point = lead, shortest = 0;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            following = 1, point = lead & 0x1F, shortest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2, point = lead & 0x0F, shortest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            following = 3, point = lead & 0x07, shortest = 0x10000;
        } else {
            return -1;   // a continuation byte alone, C0, C1, F5-FF
        }
        if (length - i < following) return -1;   // cut by the end of the name
        for (uint32_t k = 0; k < following; k++) {
            uint32_t next = bytes[i++];
            if ((next & 0xC0) != 0x80) return -1;   // cut by a byte that starts something else
            point = point << 6 | (next & 0x3F);
        }
        if (point == 0 || point < shortest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return -1;
        uint32_t size = point >= 0x10000 ? 2 : 1;
        if (units + size >= capacity) return -1;   // room for the NUL too
        if (size == 2) {
            point -= 0x10000;
            wide[units++] = (uint16_t)(0xD800 | point >> 10);
            wide[units++] = (uint16_t)(0xDC00 | (point & 0x3FF));
        } else {
            wide[units++] = (uint16_t)point;
        }
    }
    if (units >= capacity) return -1;
    wide[units] = 0;
    return (int32_t)units;
}

// The Unicode Path field's body: version (1 byte, 1), CRC-32 of the stored name (4 bytes), the
// UTF-8 name (the rest). Sets *body and *size to the first such field's; false when there is
// none before the subfields end or run past the extra field's end.
static bool FindUnicodePathField(const uint8_t* extra, uint32_t length, const uint8_t** body, uint32_t* size) {
    uint32_t at = 0;
    while (length - at >= 4) {
        uint32_t id = ReadLe16(extra + at), fieldSize = ReadLe16(extra + at + 2);
        at += 4;
        if (fieldSize > length - at) return false;
        if (id == EXTRA_UNICODE_PATH) {
            *body = extra + at;
            *size = fieldSize;
            return true;
        }
        at += fieldSize;
    }
    return false;
}

// Points name->utf8 at the UTF-8 name that counts; false when the stored bytes count.
static bool ChooseUtf8Name(const StoredEntryName& entry, DecidedEntryName* name) {
    if (entry.flags & FLAG_UTF8_NAME) {
        name->utf8 = (const uint8_t*)entry.stored;
        name->utf8Length = entry.storedLength;
        return true;
    }
    const uint8_t* body;
    uint32_t size;
    if (!FindUnicodePathField(entry.extra, entry.extraLength, &body, &size)) return false;
    if (size < 5 || body[0] != 1 || ReadLe32(body + 1) != entry.storedCrc) return false;
    name->utf8 = body + 5;
    name->utf8Length = size - 5;
    return true;
}

EntryNameResult DecideEntryName(const StoredEntryName& entry, DecidedEntryName* name) {
    name->utf8 = 0;
    name->utf8Length = 0;
    name->decoded = false;
    name->units = 0;
    name->wide[0] = 0;
    if (!ChooseUtf8Name(entry, name)) {
        // A NUL inside the stored bytes counts as a control character.
        for (uint32_t i = 0; i < entry.storedLength; i++)
            if (entry.stored[i] == 0) return ENTRY_NAME_UNSAFE;
        return IsSafeEntryName(entry.stored) ? ENTRY_NAME_STORED : ENTRY_NAME_UNSAFE;
    }
    if (name->utf8Length > SFX_NAME_MAX) return ENTRY_NAME_TOO_LONG;
    int32_t units = DecodeUtf8(name->utf8, name->utf8Length, name->wide, ENTRY_NAME_UNITS);
    if (units <= 0) return ENTRY_NAME_UNSAFE;
    name->decoded = true;
    name->units = (uint32_t)units;
    return IsSafeEntryName(name->wide) ? ENTRY_NAME_UNICODE : ENTRY_NAME_UNSAFE;
}
