// The packed resource block: the catalogue texts with the main dialog template (stream A) and
// the password dialog template (stream B), stored as raw Deflate streams in the stub's data.
#pragma once
#include <stdint.h>

enum { RESOURCE_BLOCK_SIZE = 5619, PASSWORD_TEMPLATE_BUFFER = 600, MAIN_TEMPLATE_COPY = 1024 };

// Generated at build time from resources/ (packed_resources.cpp).
extern const uint32_t CatalogueOffsets[53];
extern const uint8_t PackedCatalogue[];
extern const uint32_t PackedCatalogueSize;
extern const uint8_t PackedPasswordTemplate[];
extern const uint32_t PackedPasswordTemplateSize;

// Unpacks stream A into ResourceBlock (guard bytes, OEM->ANSI of the texts); HeaderCorrupt on failure.
void UnpackResources();
// Unpacks stream B into the caller's zero-filled 600-byte buffer.
void UnpackPasswordTemplate(uint8_t* buffer);
