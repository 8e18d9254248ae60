// Raw Deflate (no zlib or gzip wrapper) made by zlib: the reference streams of the codec's
// tests, fuzz replay and benchmark.
#pragma once
#include <cstdint>
#include <vector>

std::vector<uint8_t> ZlibDeflate(const std::vector<uint8_t>& data, int level, int strategy);
