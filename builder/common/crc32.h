// CRC-32 of the ZIP format, through the codec's tables (codec/crc32.h): the same function the
// stub uses for its self-check, in the form the tool's C++ code likes to call.
#pragma once
#include <cstddef>
#include <cstdint>

// Continues a CRC over more data: start with crc32Update(0, ...) and pass each result on.
// Safe to call from several threads: the codec keeps one CRC register, so calls take turns.
uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t length);

// Builds the codec's CrcTable once (crc32Update does it too); the traditional encryption reads it.
void ensureCrcTable();
