// BuildDecodeTable and FreeDecodeTable: the table structure, the result codes, the widths, and
// for many codes the plain property that every code looked up through its tables gives its
// own symbol after exactly its own length in bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "codec/inflate.h"
#include "codec_harness.h"
#include "deflate_writer.h"

namespace {

std::vector<uint16_t> FixedLiteralLengths() {
    std::vector<uint16_t> l(288);
    for (int s = 0; s < 288; s++) l[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    return l;
}

struct Found {
    DecodeEntry entry;
    int bits;  // input bits consumed through all levels
};

// Follows the tables the way the decoder does, for input bits given first bit lowest.
Found Lookup(const DecodeEntry* table, int width, uint32_t input) {
    // The low width bits of the input, the next bits of the stream, index the first level.
    DecodeEntry e = table[input & ((1u << width) - 1)];
    int consumed = 0;
    // Any op above OP_LINK other than OP_INVALID is a link, and op minus OP_LINK is the subtable's
    // index width, so OP_LINK + 2 indexes four entries.
    while (e.op > OP_LINK && e.op != OP_INVALID) {
        consumed += e.bits;
        // A link's bits are consumed before the subtable is indexed by the bits after them.
        input >>= e.bits;
        e = e.subtable[input & ((1u << (e.op - OP_LINK)) - 1)];
    }
    // The final entry's bits add to those the links consumed; a 9-bit fixed literal gives 7 + 2.
    return {e, consumed + e.bits};
}

// Deflate sends Huffman codes most significant bit first while the decoder reads the lowest input
// bit first, so codes are reversed into stream order; Reverse(0b110, 3) is 0b011.
uint32_t Reverse(uint32_t code, int length) {
    uint32_t r = 0;
    for (int k = 0; k < length; k++) r |= ((code >> k) & 1u) << (length - 1 - k);
    return r;
}

// Walks from the header entry just before the returned first level through each header's subtable
// pointer until null; a null code gives 0.
int ChainLength(const DecodeEntry* code) {
    int n = 0;
    for (const DecodeEntry* header = code ? code - 1 : 0; header; header = header->subtable) n++;
    return n;
}

// Every used symbol's code, followed by arbitrary bits, decodes to that symbol in exactly its
// length; simple symbols below s carry OP_LITERAL (OP_END_OF_BLOCK for 256), the others base
// and extra.
void ExpectEveryCodeDecodes(const std::vector<uint16_t>& lengths, uint32_t s, const uint16_t* base,
                            const uint16_t* extra, const DecodeEntry* table, int width) {
    std::vector<int> asInt(lengths.begin(), lengths.end());
    std::vector<uint32_t> codes = CanonicalCodes(asInt);
    for (size_t sym = 0; sym < lengths.size(); sym++) {
        if (lengths[sym] == 0) continue;
        // Three different tails show that the bits after a code change neither the entry found nor
        // the bits it takes.
        for (uint32_t tail : {0u, 0x5A5Au, 0xFFFFu}) {
            // A 3-bit code 0b110 with tail 0xFFFF gives 0b011 | 0xFFFF << 3.
            uint32_t input = Reverse(codes[sym], lengths[sym]) | (tail << lengths[sym]);
            Found f = Lookup(table, width, input);
            ASSERT_EQ(f.bits, lengths[sym]) << "symbol " << sym;
            // From s upward the entry carries the extra-bit count in op and the base in value,
            // indexed from s: with s = 257 symbol 265 reads LengthBase[8] and LengthExtra[8].
            if (sym < s) {
                ASSERT_EQ(f.entry.op, sym == 256 ? OP_END_OF_BLOCK : OP_LITERAL) << "symbol " << sym;
                ASSERT_EQ(f.entry.value, sym) << "symbol " << sym;
            } else {
                ASSERT_EQ(f.entry.op, extra[sym - s]) << "symbol " << sym;
                ASSERT_EQ(f.entry.value, base[sym - s]) << "symbol " << sym;
            }
        }
    }
}

class DecodeTable : public ::testing::Test {
protected:
    void SetUp() override { ResetAllocations(); }
    // Every table the test built must have been freed by the time it ends.
    void TearDown() override { EXPECT_EQ(LiveAllocations, 0); }
};

TEST_F(DecodeTable, FixedLiteralCodeHasTheKnownShape) {
    std::vector<uint16_t> lengths = FixedLiteralLengths();
    DecodeEntry* code = 0;
    int32_t width = 7;
    ASSERT_EQ(BuildDecodeTable(lengths.data(), 288, 257, LengthBase, LengthExtra, &code, &width), BUILD_COMPLETE);
    EXPECT_EQ(width, 7);
    int twoEntry = 0, fourEntry = 0, direct = 0;
    for (int k = 0; k < 128; k++) {
        // OP_LINK + 1 marks a two-entry subtable for 8-bit codes under that 7-bit prefix, OP_LINK
        // + 2 a four-entry one for 9-bit codes.
        if (code[k].op == OP_LINK + 1) twoEntry++;
        else if (code[k].op == OP_LINK + 2) fourEntry++;
        else direct++;
        if (code[k].op > OP_LINK) EXPECT_EQ(code[k].bits, 7);
    }
    // The 152 eight-bit codes (0..143 and 280..287) share 76 prefixes two each, the 112 nine-bit
    // codes share 28 prefixes four each, leaving 128 - 104 = 24 direct entries.
    EXPECT_EQ(twoEntry, 76);
    EXPECT_EQ(fourEntry, 28);
    EXPECT_EQ(direct, 24);  // the 7-bit codes 256..279
    // One block for the first level plus one per subtable, each a live allocation until
    // FreeDecodeTable.
    EXPECT_EQ(ChainLength(code), 1 + 76 + 28);
    EXPECT_EQ(LiveAllocations, 1 + 76 + 28);
    ExpectEveryCodeDecodes(lengths, 257, LengthBase, LengthExtra, code, width);
    // 286 and 287 have codes but decode as invalid.
    EXPECT_EQ(Lookup(code, width, Reverse(0xC6, 8)).entry.op, OP_INVALID);
    EXPECT_EQ(Lookup(code, width, Reverse(0xC7, 8)).entry.op, OP_INVALID);
    FreeDecodeTable(code);
}

TEST_F(DecodeTable, FixedDistanceCodeIsIncompleteWithTwoInvalidEntries) {
    std::vector<uint16_t> lengths(30, 5);
    DecodeEntry* code = 0;
    int32_t width = 5;
    // Thirty 5-bit codes fill 30 of the 32 patterns, so the code is incomplete but still built.
    ASSERT_EQ(BuildDecodeTable(lengths.data(), 30, 0, DistanceBase, DistanceExtra, &code, &width), BUILD_INCOMPLETE);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(ChainLength(code), 1);
    // The unused canonical codes 0b11110 and 0b11111 land, reversed, at indexes 15 and 31.
    for (int k = 0; k < 32; k++) EXPECT_EQ(code[k].op == OP_INVALID, k == 15 || k == 31) << k;
    ExpectEveryCodeDecodes(lengths, 0, DistanceBase, DistanceExtra, code, width);
    FreeDecodeTable(code);
}

TEST_F(DecodeTable, ResultsForOddCodes) {
    struct Case {
        const char* what;
        std::vector<uint16_t> lengths;
        int32_t requested;
        BuildResult result;
        int32_t width;
    } cases[] = {
        {"three lengths of 1", {1, 1, 1}, 7, BUILD_OVERSUBSCRIBED, -1},
        {"over-subscribed at the longest length", {1, 2, 3, 3, 3}, 7, BUILD_OVERSUBSCRIBED, -1},
        {"all zero", {0, 0, 0, 0}, 7, BUILD_COMPLETE, 0},
        {"single code of length 1", {0, 1, 0}, 7, BUILD_COMPLETE, 1},
        {"single code of length 2", {0, 2, 0}, 7, BUILD_INCOMPLETE, 2},
        {"width lowered to the longest", {1, 2, 3, 3}, 9, BUILD_COMPLETE, 3},
        {"width raised to the shortest", {3, 3, 3, 3, 3, 3, 3, 3}, 1, BUILD_COMPLETE, 3},
        {"incomplete", {1, 2, 0, 3}, 7, BUILD_INCOMPLETE, 3},
    };
    // The width is the requested one held between the shortest and longest used lengths: 9 drops
    // to 3 when no length exceeds 3, and 1 rises to 3 when all lengths are 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts non-null so the checks show the call writes null where no table is made.
        DecodeEntry* code = (DecodeEntry*)1;
        int32_t width = c.requested;
        // With s = 19 every symbol here is below s, so no base or extra array is read.
        BuildResult result = BuildDecodeTable(c.lengths.data(), (uint32_t)c.lengths.size(), 19, 0, 0, &code, &width);
        EXPECT_EQ(result, c.result);
        if (result == BUILD_OVERSUBSCRIBED) {
            EXPECT_EQ(code, nullptr);
            EXPECT_EQ(LiveAllocations, 0);
            continue;
        }
        EXPECT_EQ(width, c.width);
        if (c.width == 0) {
            EXPECT_EQ(code, nullptr);
            EXPECT_EQ(LiveAllocations, 0);
            continue;
        }
        ExpectEveryCodeDecodes(c.lengths, 19, 0, 0, code, width);
        FreeDecodeTable(code);
    }
}

TEST_F(DecodeTable, SingleCodeOfLengthOneLeavesTheOtherPatternInvalid) {
    // The lone 1-bit code is 0, so index 0 finds symbol 2 and index 1, the unused pattern, is
    // invalid yet still consumes one bit.
    uint16_t lengths[] = {0, 0, 1};
    DecodeEntry* code = 0;
    int32_t width = 7;
    ASSERT_EQ(BuildDecodeTable(lengths, 3, 19, 0, 0, &code, &width), BUILD_COMPLETE);
    ASSERT_EQ(width, 1);
    EXPECT_EQ(code[0].op, OP_LITERAL);
    EXPECT_EQ(code[0].value, 2);
    EXPECT_EQ(code[1].op, OP_INVALID);
    EXPECT_EQ(code[1].bits, 1);
    FreeDecodeTable(code);
}

TEST_F(DecodeTable, FreeOfNothingDoesNothing) {
    FreeDecodeTable(0);
    EXPECT_EQ(AllocationCalls, 0);
}

// Random complete codes (random full binary trees) and incomplete ones (a leaf taken away), at
// the widths the decoder asks for, with codes up to 15 bits long.
TEST_F(DecodeTable, RandomCodesDecodeEveryCode) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 300; round++) {
        // Half the rounds build literal/length-sized codes (257..288 symbols, s = 257, width 9),
        // half distance-sized ones (2..30 symbols, s = 0, width 6).
        const bool asLiterals = rng() % 2;
        const uint32_t n = asLiterals ? 257 + rng() % 32 : 2 + rng() % 29;
        std::vector<int> depths{0};
        const uint32_t leaves = 2 + rng() % (n - 1);
        // Splitting a random leaf into two children one level deeper keeps the Kraft sum at
        // exactly 1: {0} becomes {1,1}, then {2,1,2}; leaves at depth 15 are not split, so no
        // length exceeds 15.
        while (depths.size() < leaves) {
            size_t pick = rng() % depths.size();
            if (depths[pick] >= 15) continue;
            int d = ++depths[pick];
            depths.push_back(d);
        }
        // Dropping a leaf leaves a gap; with only two leaves the remaining single 1-bit code would
        // count as complete, hence more than two.
        const bool incomplete = rng() % 3 == 0 && depths.size() > 2;
        if (incomplete) depths.pop_back();
        std::vector<uint16_t> lengths(n, 0);
        std::vector<uint32_t> order(n);
        for (uint32_t k = 0; k < n; k++) order[k] = k;
        // Lengths go to random symbols, so canonical order differs from tree order and unused
        // symbols fall between used ones.
        std::shuffle(order.begin(), order.end(), rng);
        for (size_t k = 0; k < depths.size(); k++) lengths[order[k]] = (uint16_t)depths[k];

        const uint32_t s = asLiterals ? 257 : 0;
        const uint16_t* base = asLiterals ? LengthBase : DistanceBase;
        const uint16_t* extra = asLiterals ? LengthExtra : DistanceExtra;
        int32_t width = asLiterals ? 9 : 6;
        DecodeEntry* code = 0;
        SCOPED_TRACE(testing::Message() << "round " << round << " symbols " << n);
        ASSERT_EQ(BuildDecodeTable(lengths.data(), n, s, base, extra, &code, &width),
                  incomplete ? BUILD_INCOMPLETE : BUILD_COMPLETE);
        if (code == 0) continue;
        ExpectEveryCodeDecodes(lengths, s, base, extra, code, width);
        FreeDecodeTable(code);
        ASSERT_EQ(LiveAllocations, 0);
    }
}

TEST_F(DecodeTable, FailedAllocationReleasesTheCodeAndRaises) {
    std::vector<uint16_t> lengths = FixedLiteralLengths();
    // failing takes 1, 14, 27 and so on up to 105, the last of the 105 allocations the fixed code
    // needs.
    for (int failing = 1; failing <= 105; failing += 13) {
        SCOPED_TRACE(failing);
        ResetAllocations();
        FailAllocationNumber = failing;
        DecodeEntry* code = 0;
        int32_t width = 7;
        EXPECT_THROW(BuildDecodeTable(lengths.data(), 288, 257, LengthBase, LengthExtra, &code, &width),
                     CodecOutOfMemoryError);
        EXPECT_EQ(LiveAllocations, 0);
    }
    // Put back to 0, as the other tests expect it.
    FailAllocationNumber = 0;
}

}  // namespace
