// The packed resource block: the catalogue texts with the main dialog template (stream A) and
// the password dialog template (stream B), stored as raw Deflate streams in the stub's data.
#pragma once
#include <stdint.h>

enum { RESOURCE_BLOCK_SIZE = 5619, PASSWORD_TEMPLATE_BUFFER = 600, MAIN_TEMPLATE_COPY = 1024 };
// The unpacked stream A has room for 5617 bytes; the last two bytes of the 5619-byte work buffer
// are guard bytes (0xDE, 0xAD) that show when the output ran past that room.
enum { RESOURCE_GUARD_OFFSET = RESOURCE_BLOCK_SIZE - 2 };
enum { CATALOGUE_ENTRIES = 53 };  // texts 0..51 and the main dialog template (entry 52)

// Generated at build time from resources/ (packed_resources.cpp).
extern const uint32_t CatalogueOffsets[CATALOGUE_ENTRIES];
extern const uint8_t PackedCatalogue[];
extern const uint32_t PackedCatalogueSize;
extern const uint8_t PackedPasswordTemplate[];
extern const uint32_t PackedPasswordTemplateSize;

// Unpacks stream A into ResourceBlock (guard bytes, OEM->ANSI of the texts); HeaderCorrupt on failure.
void UnpackResources();
// Unpacks stream B into the caller's zero-filled 600-byte buffer.
void UnpackPasswordTemplate(uint8_t* buffer);
