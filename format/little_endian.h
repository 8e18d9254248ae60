// Little-endian fields of the ZIP and PE records, read from bytes: the one reader of the stub and
// mksfx (whose get16/get32 are these), independent of the host's byte order and alignment.
// Callers check bounds before they read.
#pragma once
#include <stdint.h>

inline uint32_t ReadLe16(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
inline uint32_t ReadLe32(const uint8_t* p) { return ReadLe16(p) | ReadLe16(p + 2) << 16; }
