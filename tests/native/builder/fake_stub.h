// A minimal PE32 program that stands in for the stub: headers, a .text section with
// "xor eax,eax; ret" at the entry point, and a .data section holding the header record with its
// magic, as the real stub's initialised data does. Options make the broken variants.
#pragma once
#include <cstdint>

#include "test_support.h"

struct FakeStubShape {
    int magicCount = 1;              // how many header records .data holds
    bool tableFull = false;          // no room for one more section header before the first section
    bool signedImage = false;        // a certificate table entry
    uint32_t trailingBytes = 0;      // bytes after the last section (file size not a multiple of 0x200)
    uint16_t completeMarker = 0;     // a finished self-extractor has 0xFFFF
};

enum : uint32_t {
    FAKE_ENTRY_POINT = 0x1000,
    FAKE_RECORD_OFFSET = 0x410,  // file offset of the (first) header record
    FAKE_SIZE_OF_IMAGE = 0x3000,
};

Bytes makeFakeStub(const FakeStubShape& shape = FakeStubShape());
