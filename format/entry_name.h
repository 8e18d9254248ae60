// Entry names as an archive stores them: which bytes are the name, their strict decoding from
// UTF-8 into UTF-16, and the safe-name rule applied to what the decoding gives. One decision,
// shared by the stub (before anything is created for an entry) and mksfx (before anything is
// built). No Windows header, no codec: the caller passes the CRC-32 of the stored name.
//
// Which name counts:
//   - general-purpose bit 11 set: the stored bytes are UTF-8;
//   - else the first Info-ZIP Unicode Path extra field (0x7075) of the extra field, when it has
//     version 1 and its CRC-32 equals that of the stored bytes: the field's UTF-8 name;
//   - else the stored bytes, in whatever code page they were written (the stub hands them to the
//     ANSI calls unchanged, as it always did).
#pragma once
#include <stdint.h>

#include "format/sfx_header.h"

enum : uint16_t { EXTRA_UNICODE_PATH = 0x7075 };

// UTF-16 units of the longest name (SFX_NAME_MAX bytes of UTF-8 decode to at most as many units)
// and its NUL.
enum { ENTRY_NAME_UNITS = SFX_NAME_MAX + 1 };

// Decodes length bytes of UTF-8 into UTF-16 at wide, NUL-terminated; capacity counts the units
// of wide, NUL included. Returns the number of units without the NUL, or -1 when the bytes are
// not strict UTF-8 or do not fit: an overlong form (C0 AF for '/'), a surrogate code point, one
// above U+10FFFF, a sequence cut short or a continuation byte without its lead byte, a NUL.
// Nothing is made of a refused sequence: there is no replacement character.
int32_t DecodeUtf8(const uint8_t* bytes, uint32_t length, uint16_t* wide, uint32_t capacity);

// The results of DecideEntryName, each with a fixed meaning.
enum EntryNameResult {
    ENTRY_NAME_STORED = 0,    // safe: the stored bytes are the name (code page bytes)
    ENTRY_NAME_UNICODE = 1,   // safe: the name is UTF-8 (bit 11 or the field), decoded into wide
    ENTRY_NAME_UNSAFE = 2,    // refused: not strict UTF-8, a NUL, or the safe-name rule refuses it
    ENTRY_NAME_TOO_LONG = 3,  // refused: the field's name is longer than SFX_NAME_MAX bytes
};

// What the local (or central) header gives. stored holds storedLength bytes followed by a NUL;
// extra may be 0 when extraLength is 0.
struct StoredEntryName {
    uint16_t flags;
    const char* stored;
    uint32_t storedLength;
    const uint8_t* extra;
    uint32_t extraLength;
    uint32_t storedCrc;   // CRC-32 of the storedLength stored bytes
};

// The name that counts. utf8 and utf8Length: the UTF-8 bytes chosen (0 for ENTRY_NAME_STORED);
// decoded: they were strict UTF-8, and wide holds them (units without the NUL), also when the
// rule then refused the name.
struct DecidedEntryName {
    const uint8_t* utf8;
    uint32_t utf8Length;
    bool decoded;
    uint32_t units;
    uint16_t wide[ENTRY_NAME_UNITS];
};

// Chooses the name (see above), decodes it when it is UTF-8 and applies IsSafeEntryName to the
// stored bytes or to the decoded characters. Format notes: the field is looked for only when
// bit 11 is clear; a subfield whose size runs past the end of the extra field ends the search,
// as does the first Unicode Path field, usable or not. An empty UTF-8 name is refused.
EntryNameResult DecideEntryName(const StoredEntryName& entry, DecidedEntryName* name);
