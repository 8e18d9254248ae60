// zlib is the control: data of many shapes, compressed by zlib at every level and strategy,
// must decode byte for byte, in memory mode and on the file side (2048-byte blocks both ways).
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "codec/inflate.h"
#include "codec_harness.h"

namespace {

struct Lcg {
    uint32_t state;
    uint32_t Next() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    }
};

Bytes Text(size_t n) {
    static const char* const words[] = {"the ", "archive ", "entry ", "window ", "of ", "data ",
                                        "and ", "a ", "stream\n", "decoder, ", "block ", "is "};
    Lcg r{7};
    std::string s;
    while (s.size() < n) s += words[r.Next() % 12];
    s.resize(n);
    return TextOf(s);
}

Bytes Random(size_t n) {
    Lcg r{12345};
    Bytes b(n);
    for (auto& x : b) x = (uint8_t)r.Next();
    return b;
}

// Long runs of a few values, and runs of a repeating short pattern (distances 1..7).
Bytes Runs(size_t n) {
    Lcg r{99};
    Bytes b;
    while (b.size() < n) {
        size_t len = 1 + r.Next() % 700;
        uint32_t period = 1 + r.Next() % 7;
        uint8_t pattern[7];
        for (auto& p : pattern) p = (uint8_t)(r.Next() % 4);
        for (size_t k = 0; k < len; k++) b.push_back(pattern[k % period]);
    }
    b.resize(n);
    return b;
}

// Binary-like: little-endian words counting up, small structures with zero padding, and some
// noise; many matches at long and odd distances.
Bytes Binary(size_t n) {
    Lcg r{4242};
    Bytes b;
    uint32_t counter = 0x401000;
    while (b.size() < n) {
        switch (r.Next() % 4) {
            case 0:
                for (int k = 0; k < 4; k++) b.push_back((uint8_t)(counter >> (8 * k)));
                counter += 4 + r.Next() % 64;
                break;
            case 1: b.insert(b.end(), 8 + r.Next() % 24, 0); break;
            case 2: b.push_back((uint8_t)r.Next()); break;
            default: {  // repeat an earlier slice from far back
                if (b.size() > 40000) {
                    size_t from = b.size() - 32768 + r.Next() % 100;
                    for (size_t k = 0; k < 40; k++) b.push_back(b[from + k]);
                }
            }
        }
    }
    b.resize(n);
    return b;
}

struct Shape {
    const char* name;
    std::function<Bytes()> make;
    bool everyCombination;  // all levels and strategies, or a few for the big ones
};

const Shape Shapes[] = {
    {"empty", [] { return Bytes(); }, true},
    {"one_byte", [] { return Bytes{'x'}; }, true},
    {"text_40k", [] { return Text(40000); }, true},
    {"binary_70k", [] { return Binary(70000); }, true},
    {"runs_50k", [] { return Runs(50000); }, true},
    {"random_20k", [] { return Random(20000); }, true},
    {"exactly_32768", [] { return Text(32768); }, true},
    {"exactly_65535", [] { return Binary(65535); }, true},
    {"mixed_1_5MiB",
     [] {
         Bytes b = Text(600000), bin = Binary(500000), rnd = Random(100000), runs = Runs(400000);
         b.insert(b.end(), bin.begin(), bin.end());
         b.insert(b.end(), rnd.begin(), rnd.end());
         b.insert(b.end(), runs.begin(), runs.end());
         return b;
     },
     false},
};

const int Strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};

// Test names and CTest show a shape by its name, not as a dump of its bytes.
void PrintTo(const Shape& shape, std::ostream* os) {
    *os << shape.name;
}

class ZlibOracle : public ::testing::TestWithParam<Shape> {};

TEST_P(ZlibOracle, DecodesEveryLevelAndStrategyExactly) {
    const Shape& shape = GetParam();
    const Bytes data = shape.make();
    for (int level = 0; level <= 9; level++) {
        for (int strategy : Strategies) {
            if (!shape.everyCombination && !((level == 6 && strategy != Z_FILTERED) || level == 1 || level == 0))
                continue;
            SCOPED_TRACE(testing::Message() << "level " << level << " strategy " << strategy);
            const Bytes stream = ZlibDeflate(data, level, strategy);

            Bytes memory;
            const int refillsBefore = MemoryModeRefills;
            ASSERT_EQ(InflateInMemory(stream, &memory, data.size() + 1), INFLATE_OK);
            ASSERT_TRUE(memory == data) << "memory mode output differs";
            EXPECT_EQ(MemoryModeRefills, refillsBefore);

            FileSideRun file = InflateFileSide(stream);
            ASSERT_EQ(file.result, INFLATE_OK);
            ASSERT_TRUE(file.output == data) << "file-side output differs";
            EXPECT_EQ(file.flushCalls, (int)(data.size() / 2048));
            EXPECT_EQ(file.leftover, data.size() % 2048);
            EXPECT_TRUE(file.flushBlocksFull);
            EXPECT_TRUE(file.refillOnlyWhenEmpty);
            EXPECT_LE(file.refillsAfterEnd, 2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ZlibOracle, ::testing::ValuesIn(Shapes),
                         [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

// Small input blocks move the careful loop's work around (block tails, Refill in the middle of
// a symbol); the output must not change.
TEST(ZlibOracleBlocks, OddInputBlockSizesDecodeTheSame) {
    const Bytes data = Binary(100000);
    const Bytes stream = ZlibDeflate(data, 9, Z_DEFAULT_STRATEGY);
    for (uint32_t blockSize : {1u, 2u, 3u, 7u, 8u, 9u, 13u, 100u, 1000u}) {
        SCOPED_TRACE(blockSize);
        FileSideRun file = InflateFileSide(stream, blockSize);
        ASSERT_EQ(file.result, INFLATE_OK);
        ASSERT_TRUE(file.output == data);
        EXPECT_TRUE(file.refillOnlyWhenEmpty);
    }
}

}  // namespace
