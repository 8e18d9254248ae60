// CRC-32: known values, and zlib's crc32 over data of every alignment and split into blocks
// of every size (the slicing must give the byte-at-a-time result).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>

#include "codec/crc32.h"
#include "codec_harness.h"

namespace {

// Computes a whole CRC-32 through the shared CrcRegister: it starts at all ones, UpdateCrc folds
// the bytes in, and the complement is stored back and returned, so the register is left holding
// the finished value.
uint32_t Crc(const uint8_t* data, size_t n) {
    CrcRegister = 0xFFFFFFFF;
    UpdateCrc(data, (uint32_t)n);
    return CrcRegister = ~CrcRegister;
}

uint32_t Crc(const std::string& s) {
    return Crc((const uint8_t*)s.data(), s.size());
}

class Crc32 : public ::testing::Test {
protected:
    // Runs once before the suite's tests, since every check reads CrcTable or goes through
    // UpdateCrc.
    static void SetUpTestSuite() { BuildCrcTable(); }
};

TEST_F(Crc32, TableIsTheStandardOne) {
    EXPECT_EQ(CrcTable[0], 0x00000000u);
    EXPECT_EQ(CrcTable[1], 0x77073096u);
    EXPECT_EQ(CrcTable[128], 0xEDB88320u);
    EXPECT_EQ(CrcTable[255], 0x2D02EF8Du);
}

TEST_F(Crc32, KnownValues) {
    // With no bytes the all-ones start is complemented straight back, giving 0.
    EXPECT_EQ(Crc(""), 0x00000000u);
    EXPECT_EQ(Crc("a"), 0xE8B7BE43u);
    EXPECT_EQ(Crc("abc"), 0x352441C2u);
    EXPECT_EQ(Crc("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST_F(Crc32, MatchesZlibAtEveryAlignmentAndSplit) {
    std::mt19937 rng(7);
    std::vector<uint8_t> data(70000);
    for (auto& b : data) b = (uint8_t)rng();
    for (size_t offset = 0; offset < 8; offset++) {
        for (size_t length : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 100u, 4093u, 65536u}) {
            const uint8_t* p = data.data() + offset;
            EXPECT_EQ(Crc(p, length), (uint32_t)crc32(0, p, (uInt)length)) << offset << "+" << length;
        }
    }
    // The same data fed in blocks of random sizes.
    for (int round = 0; round < 50; round++) {
        // The register is reset by hand so that one running CRC spans every block; blocks are 0 to
        // 2999 bytes, the last one cut to what remains.
        CrcRegister = 0xFFFFFFFF;
        size_t at = 0;
        while (at < data.size()) {
            size_t n = std::min<size_t>(data.size() - at, rng() % 3000);
            UpdateCrc(data.data() + at, (uint32_t)n);
            at += n;
        }
        // zlib's crc32 with a start of 0 does its own inversions, so it is compared with the
        // complemented register.
        EXPECT_EQ(~CrcRegister, (uint32_t)crc32(0, data.data(), (uInt)data.size()));
    }
}

}  // namespace
