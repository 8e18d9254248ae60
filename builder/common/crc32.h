// CRC-32 of the ZIP format, through the codec's tables (codec/crc32.h): the same function the
// stub uses for its self-check, in the form the tool's C++ code likes to call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Continues a CRC over more data: start with crc32Update(0, ...) and pass each result on.
// Safe to call from several threads: the codec keeps one CRC register, so calls take turns.
uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t length);

// The self-check CRC (codec/self_check.h) of the file's bytes 0 .. archiveOffset in head, whose
// header record starts at headerOffset, under flags' range; false when the range cannot be formed.
bool selfCheckCrcOf(const std::vector<uint8_t>& head, uint32_t headerOffset, uint32_t archiveOffset, uint32_t flags,
                    uint32_t& crc);

// Builds the codec's CrcTable once (crc32Update does it too); the traditional encryption reads it.
void ensureCrcTable();
