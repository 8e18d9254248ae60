// The self-check that a self-extractor makes of itself at start-up and that mksfx writes and
// --check recomputes: which bytes the header record's stubCrc covers, and their CRC-32. One
// function for both sides, so that the range cannot drift apart. No Windows header.
//
// The range: the file from byte 0, or under SFX_CRC_FROM_SECTIONS from the PE section table
// (e_lfanew + 248, so that signing, which changes the PE header's checksum and certificate entry,
// keeps it valid), up to archiveOffset; the four bytes of the stubCrc field count as zero.
#pragma once
#include <stdint.h>

// The position of the first copy of the SFX_MAGIC_SIZE bytes at magic in image[from, length),
// or -1. The stub takes the first copy as its header record; mksfx asks for exactly one.
int32_t FindSfxMagic(const uint8_t* image, uint32_t from, uint32_t length, const uint8_t* magic);

// Entry assumptions: image holds the file's bytes 0 .. length (length = archiveOffset); its
//   header record starts at headerAt; flags are the record's.
// On return (true): *crc is the self-check CRC, and the part of the stubCrc field that lies
//   below length is zero in image. False: the range cannot be formed (the DOS header or the PE
//   headers lie beyond length), which a self-check counts as a mismatch.
// Uses the codec's CRC register: CrcTable must be built.
bool SelfCheckCrc(uint8_t* image, uint32_t length, uint32_t headerAt, uint32_t flags, uint32_t* crc);
