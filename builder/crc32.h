// CRC-32 of the ZIP format (reflected polynomial 0xEDB88320, preset and final complement),
// the same function the stub uses for its self-check. One table lookup per byte: mksfx only
// checksums the stub and its configuration block, a few kilobytes.
#pragma once
#include <cstddef>
#include <cstdint>

// Continues a CRC over more data: start with crc32Update(0, ...) and pass each result on.
uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t length);
