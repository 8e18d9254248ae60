// The decoder's contracts with the program around it: the output blocks and what is left for
// the caller, memory mode, the window across streams, the end of input, and the ways a stream
// can be left for good (failed allocation, abort inside FlushOutput).
#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>

#include "codec/inflate.h"
#include "codec_harness.h"
#include "deflate_writer.h"

namespace {

Bytes Sample(size_t n) {
    Bytes b(n);
    uint32_t x = 1;
    for (size_t k = 0; k < n; k++) {
        x = x * 69069u + 1;
        b[k] = (uint8_t)("deflate window "[(x >> 16) % 15] ^ (k % 97 == 0 ? 0x20 : 0));
    }
    return b;
}

bool IsPrefix(const Bytes& part, const Bytes& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

TEST(OutputSink, FileSideLeavesThePartialBlockToTheCaller) {
    for (size_t size : {4096u, 4095u, 2048u, 1u}) {
        SCOPED_TRACE(size);
        const Bytes data = Sample(size);
        FileSideRun run = InflateFileSide(ZlibDeflate(data, 6, Z_DEFAULT_STRATEGY));
        ASSERT_EQ(run.result, INFLATE_OK);
        EXPECT_EQ(run.flushCalls, (int)(size / 2048));
        EXPECT_EQ(run.leftover, size % 2048);
        EXPECT_TRUE(run.output == data);
    }
}

TEST(OutputSink, MemoryModeIsContiguousWhateverOutputCountWas) {
    const Bytes data = Sample(50000);
    const Bytes stream = ZlibDeflate(data, 9, Z_DEFAULT_STRATEGY);
    for (uint32_t before : {0u, 1u, 1234u, 2047u}) {
        SCOPED_TRACE(before);
        OutputCount = before;
        Bytes out;
        ASSERT_EQ(InflateInMemory(stream, &out, data.size()), INFLATE_OK);
        EXPECT_TRUE(out == data);
        EXPECT_EQ(OutputCount, (before + data.size()) % 2048);
    }
}

TEST(OutputSink, FlushWindowOfZeroDoesNothing) {
    uint8_t block[2048];
    OutputBuffer = block;
    OutputCursor = block + 100;
    OutputCount = 100;
    MemoryMode = 0;
    FlushWindow(0);
    EXPECT_EQ(OutputCursor, block + 100);
    EXPECT_EQ(OutputCount, 100u);
}

// A distance reaching back before the stream's first byte is invalid data (zlib: "too far
// back"), whatever the window still holds from an earlier stream; a distance up to the bytes
// the stream has written, and any distance once the stream has filled the window, is history.
TEST(Window, DistanceBeforeTheStreamIsInvalidData) {
    EnsureWindow();
    memset(Window, 'S', 32768);   // what an earlier stream left: never to be read back
    auto backReference = [](int lengthSymbol, int distanceSymbol, uint32_t distanceExtra, int extraBits) {
        BitWriter w;
        w.Put(1, 1).Put(1, 2);
        w.FixedLiteral(lengthSymbol).FixedDistance(distanceSymbol).Put(distanceExtra, extraBits);
        w.FixedLiteral(256);
        return w.Finish();
    };
    Bytes out;
    // Length 5 (symbol 259), distance 100 (symbol 13: 97 + 3) as the stream's first symbol,
    // and distance 32768 (symbol 29 with 8191 extra): nothing of the stream lies that far back.
    EXPECT_EQ(InflateInMemory(backReference(259, 13, 3, 5), &out, 100), INFLATE_BAD_DATA);
    EXPECT_EQ(InflateInMemory(backReference(259, 29, 8191, 13), &out, 100), INFLATE_BAD_DATA);
    EXPECT_EQ(InflateFileSide(backReference(259, 13, 3, 5)).result, INFLATE_BAD_DATA);

    // After "HELLO", distance 5 (symbol 4 with extra 0) is the stream's own first byte; 6 is one
    // before it.
    for (uint32_t distance : {5u, 6u}) {
        BitWriter w;
        w.Put(1, 1).Put(1, 2);
        for (char c : std::string("HELLO")) w.FixedLiteral(c);
        w.FixedLiteral(259).FixedDistance(4).Put(distance - 5, 1);
        w.FixedLiteral(256);
        int result = InflateInMemory(w.Finish(), &out, 100);
        if (distance == 5) {
            ASSERT_EQ(result, INFLATE_OK);
            EXPECT_TRUE(out == TextOf("HELLOHELLO"));
        } else {
            EXPECT_EQ(result, INFLATE_BAD_DATA);
        }
    }

    // Once the stream has filled the window, every distance up to 32768 is its own history:
    // a stored block of 33000 bytes, then a copy of 5 from distance 32768 (in memory mode and
    // on the file side, where the window is flushed when it fills).
    const Bytes data = Sample(33000);
    BitWriter w;
    w.Put(0, 1).Put(0, 2).AlignToByte();   // BFINAL 0, BTYPE stored
    w.Put(33000, 16).Put(uint16_t(~33000), 16);
    for (uint8_t b : data) w.PutByte(b);
    w.Put(1, 1).Put(1, 2);                  // BFINAL 1, BTYPE fixed
    w.FixedLiteral(259).FixedDistance(29).Put(8191, 13);
    w.FixedLiteral(256);
    const Bytes stream = w.Finish();
    Bytes expected = data;
    for (int i = 0; i < 5; i++) expected.push_back(data[33000 - 32768 + i]);
    ASSERT_EQ(InflateInMemory(stream, &out, 40000), INFLATE_OK);
    EXPECT_TRUE(out == expected);
    FileSideRun file = InflateFileSide(stream);
    EXPECT_EQ(file.result, INFLATE_OK);
    EXPECT_TRUE(file.output == expected);
}

// Every stream starts from a reset bit state, whatever the stream before it left behind.
TEST(Window, StreamsOfBothKindsFollowEachOtherCleanly) {
    const Bytes data = Sample(9000);
    const Bytes stream = ZlibDeflate(data, 5, Z_DEFAULT_STRATEGY);
    const Bytes cut(stream.begin(), stream.begin() + (long)stream.size() / 2);
    Bytes out;
    EXPECT_EQ(InflateInMemory(cut, &out, 100000), INFLATE_BAD_STREAM);
    FileSideRun file = InflateFileSide(stream);
    EXPECT_EQ(file.result, INFLATE_OK);
    EXPECT_TRUE(file.output == data);
    EXPECT_EQ(InflateFileSide(cut).result, INFLATE_BAD_STREAM);
    ASSERT_EQ(InflateInMemory(stream, &out, data.size()), INFLATE_OK);
    EXPECT_TRUE(out == data);
}

// A stream cut at any byte ends with result 2 and never gives more than the complete stream
// would have given up to there. The big stream (output beyond one window) is cut at a stride.
TEST(EndOfInput, TruncationAtEveryByteIsResultTwo) {
    const Bytes small = Sample(5000), big = Sample(40000);
    struct Source {
        const char* name;
        Bytes data;
        Bytes stream;
        size_t stride;
    } sources[] = {
        {"dynamic", small, ZlibDeflate(small, 6, Z_DEFAULT_STRATEGY), 1},
        {"fixed", small, ZlibDeflate(small, 6, Z_FIXED), 1},
        {"stored", small, ZlibDeflate(small, 0, Z_DEFAULT_STRATEGY), 1},
        {"dynamic, two windows", big, ZlibDeflate(big, 6, Z_DEFAULT_STRATEGY), 53},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        for (size_t cut = 0; cut < s.stream.size(); cut += s.stride) {
            const Bytes prefix(s.stream.begin(), s.stream.begin() + (long)cut);
            Bytes out;
            ASSERT_EQ(InflateInMemory(prefix, &out, s.data.size() + 1), INFLATE_BAD_STREAM) << "cut at " << cut;
            ASSERT_TRUE(IsPrefix(out, s.data)) << "cut at " << cut;
            if (cut % 7 == 0) {
                FileSideRun file = InflateFileSide(prefix, 7);
                ASSERT_EQ(file.result, INFLATE_BAD_STREAM) << "cut at " << cut;
                ASSERT_TRUE(IsPrefix(file.output, s.data));
                ASSERT_TRUE(file.refillOnlyWhenEmpty);
            }
        }
    }
}

// Bytes that keep describing output forever if the input's last byte were repeated: the
// header of a fixed block, then nothing. The decoder must stop, not decode filler.
TEST(EndOfInput, FillerIsNeverDecoded) {
    for (const Bytes& stream : {Bytes{0x03}, Bytes{0x02, 0x00}, Bytes{0x4B, 0x4C}, Bytes{0x04}}) {
        Bytes out;
        EXPECT_EQ(InflateInMemory(stream, &out, 1 << 20), INFLATE_BAD_STREAM);
        EXPECT_TRUE(out.empty());
        FileSideRun file = InflateFileSide(stream);
        EXPECT_EQ(file.result, INFLATE_BAD_STREAM);
        EXPECT_TRUE(file.output.empty());
        EXPECT_LE(file.refillsAfterEnd, 3);
    }
}

// The look-ahead past the end that a complete stream needs (its last code, the end of block,
// is shorter than the table's width and ends on the stream's last bit) is taken from filler,
// and the stream still decodes.
TEST(EndOfInput, LookAheadPastTheEndIsHarmless) {
    std::vector<int> lit(258, 0);
    lit['a'] = 2, lit['b'] = 3, lit[256] = 1, lit[257] = 3;  // width 3, end of block 1 bit
    BitWriter w;
    w.Put(1, 1).Put(2, 2);
    PutPlainDynamicHeader(w, lit, {1});
    HuffmanWriter code(lit);
    for (int c : std::string("aaab")) code.Put(w, c);
    code.Put(w, 256);
    ASSERT_EQ(w.BitsWritten() % 8, 0u) << "the end of block must end on the last bit";
    const Bytes stream = w.Finish();

    Bytes out;
    const int refillsBefore = MemoryModeRefills;
    ASSERT_EQ(InflateInMemory(stream, &out, 10), INFLATE_OK);
    EXPECT_TRUE(out == TextOf("aaab"));
    EXPECT_EQ(MemoryModeRefills, refillsBefore) << "memory mode asked the file side for look-ahead";
    for (uint32_t blockSize : {1u, 2048u}) {
        FileSideRun file = InflateFileSide(stream, blockSize);
        EXPECT_EQ(file.result, INFLATE_OK);
        EXPECT_TRUE(file.output == TextOf("aaab"));
        EXPECT_EQ(file.refillsAfterEnd, 1);
        EXPECT_TRUE(file.refillOnlyWhenEmpty);
    }
}

TEST(BitState, AtMostThirtyTwoBitsRemainBetweenBlocks) {
    const Bytes data = Sample(200000);
    FileSideRun run = InflateFileSide(ZlibDeflate(data, 6, Z_DEFAULT_STRATEGY));
    ASSERT_EQ(run.result, INFLATE_OK);
    EXPECT_LE(BitCount, 32);
    if (BitCount < 32) EXPECT_EQ(BitBuffer >> BitCount, 0u);
}

// A failed table allocation releases that code's tables and raises the error; whatever the
// block had built before is released by the next stream.
TEST(Abandon, FailedAllocationReleasesAndRaises) {
    BitWriter w;
    w.Put(1, 1).Put(1, 2);
    w.FixedLiteral('a').FixedLiteral(256);
    const Bytes fixed = w.Finish();
    const Bytes dynamic = ZlibDeflate(Sample(5000), 9, Z_DEFAULT_STRATEGY);
    for (const Bytes* stream : {&fixed, &dynamic}) {
        ResetAllocations();
        Bytes out;
        ASSERT_EQ(InflateInMemory(*stream, &out, 10000), INFLATE_OK);
        const int allocations = AllocationCalls;
        ASSERT_GT(allocations, 0);
        for (int failing = 1; failing <= allocations; failing++) {
            SCOPED_TRACE(failing);
            ResetAllocations();
            FailAllocationNumber = failing;
            EXPECT_THROW(InflateInMemory(*stream, &out, 10000), CodecOutOfMemoryError);
            FailAllocationNumber = 0;
            ASSERT_EQ(InflateInMemory(*stream, &out, 10000), INFLATE_OK);
            EXPECT_EQ(LiveAllocations, 0);
        }
    }
}

TEST(Abandon, AbortInsideFlushOutputLeavesTheDecoderReusable) {
    const Bytes data = Sample(100000);
    const Bytes stream = ZlibDeflate(data, 6, Z_DEFAULT_STRATEGY);
    ResetAllocations();
    AbortAtFlushCall = 20;
    EXPECT_THROW(InflateFileSide(stream), FlushAborted);
    AbortAtFlushCall = 0;
    FileSideRun run = InflateFileSide(stream);
    EXPECT_EQ(run.result, INFLATE_OK);
    EXPECT_TRUE(run.output == data);
    EXPECT_EQ(LiveAllocations, 0);
}

}  // namespace
