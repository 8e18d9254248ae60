// Hand-made streams: every failure result of the decoder and its tables, and the edge cases of
// the format that a zlib-made stream rarely shows. Each case runs in memory mode and on the
// file side in 2048-byte and in 1-byte input blocks, with the same result and output.
#include <gtest/gtest.h>

#include <functional>

#include "codec/inflate.h"
#include "codec_harness.h"
#include "deflate_writer.h"

namespace {

enum { OK = INFLATE_OK, BAD_DATA = INFLATE_BAD_DATA, BAD_STREAM = INFLATE_BAD_STREAM };

// Deflate reads BFINAL as the first bit of a block, then two bits of BTYPE: 0 stored, 1 fixed, 2
// dynamic, and 3, which is reserved.
void Header(BitWriter& w, int final, int type) {
    w.Put((uint32_t)final, 1);  // BFINAL
    w.Put((uint32_t)type, 2);   // BTYPE
}

// The complement is a parameter so a case can write a wrong NLEN. The alignment comes first
// because a stored block's LEN starts on a byte boundary.
void StoredBlock(BitWriter& w, int final, const Bytes& data, uint32_t complement) {
    Header(w, final, 0);
    w.AlignToByte();
    w.Put((uint32_t)data.size(), 16);  // LEN
    w.Put(complement, 16);             // NLEN
    for (uint8_t b : data) w.PutByte(b);
}

void StoredBlock(BitWriter& w, int final, const Bytes& data) {
    // The valid NLEN is the ones' complement of LEN in 16 bits: for abc, LEN 3 gives NLEN 0xFFFC.
    StoredBlock(w, final, data, ~(uint32_t)data.size() & 0xFFFF);
}

// Literal/length lengths for a small code: 'a' 1 bit, end of block and length 3 (257) 2 bits.
std::vector<int> SmallLiterals(int nl = 258) {
    // The Kraft sum is 1/2 + 1/4 + 1/4 = 1, so the code is complete, and canonical assignment
    // gives 'a' the code 0, 256 the code 10 and 257 the code 11.
    std::vector<int> lit((size_t)nl, 0);
    lit['a'] = 1;
    lit[256] = 2;
    lit[257] = 2;
    return lit;
}

Bytes Repeat(char c, size_t n) {
    return Bytes(n, (uint8_t)c);
}

struct StreamCase {
    const char* name;
    std::function<Bytes()> make;
    int result;
    Bytes output;  // empty for every failure: the window is not flushed
};

const StreamCase Cases[] = {
    // ---- block types and stored blocks
    {"block_type_3", [] { BitWriter w; Header(w, 1, 3); return w.Finish(); }, BAD_STREAM, {}},
    {"block_type_3_drops_window",
     [] {
         BitWriter w;
         // The stored block decodes fine, yet the reserved type after it fails the whole stream,
         // and the expected output stays empty because its three bytes are never flushed.
         StoredBlock(w, 0, TextOf("abc"));
         Header(w, 1, 3);
         return w.Finish();
     },
     BAD_STREAM, {}},
    {"stored_length_not_complemented",
     [] { BitWriter w; StoredBlock(w, 1, TextOf("abc"), 0x0000); return w.Finish(); }, BAD_DATA, {}},
    {"stored_empty", [] { BitWriter w; StoredBlock(w, 1, {}); return w.Finish(); }, OK, {}},
    {"stored_empty_leaves_byte_boundary",
     [] {
         BitWriter w;
         // An empty stored block still aligns to a byte and carries LEN and NLEN, so the fixed
         // block header that follows starts at the next byte.
         StoredBlock(w, 0, {});
         Header(w, 1, 1);
         w.FixedLiteral('A').FixedLiteral(256);
         return w.Finish();
     },
     OK, TextOf("A")},
    {"stored_65535_flushes_at_32768",
     [] { BitWriter w; StoredBlock(w, 1, Repeat('s', 65535)); return w.Finish(); }, OK, Repeat('s', 65535)},
    {"stored_after_fixed_skips_to_byte_boundary",
     [] {
         BitWriter w;
         // The fixed block's end-of-block code leaves the position inside a byte; the stored
         // header bits follow there, and only then is the rest of that byte skipped.
         Header(w, 0, 1);
         w.FixedLiteral('x').FixedLiteral(256);
         StoredBlock(w, 1, TextOf("yz"));
         return w.Finish();
     },
     OK, TextOf("xyz")},

    // ---- fixed blocks
    {"fixed_literal_286",
     [] { BitWriter w; Header(w, 1, 1); w.FixedLiteral('a').FixedLiteral(286); return w.Finish(); }, BAD_DATA, {}},
    {"fixed_literal_287",
     [] { BitWriter w; Header(w, 1, 1); w.FixedLiteral(287); return w.Finish(); }, BAD_DATA, {}},
    {"fixed_distance_30",
     [] {
         BitWriter w;
         Header(w, 1, 1);
         // Length symbol 257 means length 3. Fixed distance patterns 30 and 31 exist in the 5-bit
         // code but stand for no distance, so both rows expect BAD_DATA.
         w.FixedLiteral('a').FixedLiteral(257).FixedDistance(30);
         return w.Finish();
     },
     BAD_DATA, {}},
    {"fixed_distance_31",
     [] {
         BitWriter w;
         Header(w, 1, 1);
         w.FixedLiteral('a').FixedLiteral(257).FixedDistance(31);
         return w.Finish();
     },
     BAD_DATA, {}},
    {"fixed_distance_1_length_258",
     [] {
         BitWriter w;
         Header(w, 1, 1);
         // Symbol 285 is length 258 with no extra bits, and distance symbol 0 is distance 1, so
         // 'z' is copied 258 times onto itself: 1 + 258 = 259 bytes.
         w.FixedLiteral('z').FixedLiteral(285).FixedDistance(0).FixedLiteral(256);
         return w.Finish();
     },
     OK, Repeat('z', 259)},
    {"fixed_length_284_with_31_is_258",
     [] {
         BitWriter w;
         Header(w, 1, 1);
         // Symbol 284 covers lengths 227 to 258 with five extra bits; extra 31 gives 227 + 31 =
         // 258, so the output has the same count as with symbol 285.
         w.FixedLiteral('q').FixedLiteral(284).Put(31, 5).FixedDistance(0).FixedLiteral(256);
         return w.Finish();
     },
     OK, Repeat('q', 259)},
    {"fixed_overlapping_copy_distance_3",
     [] {
         BitWriter w;
         Header(w, 1, 1);
         w.FixedLiteral('a').FixedLiteral('b').FixedLiteral('c');
         // Symbol 266 is lengths 13 and 14 with one extra bit, and distance symbol 2 is distance
         // 3. A copy longer than its distance reads bytes it is still writing, so 3 + 14 = 17
         // bytes repeat abc.
         w.FixedLiteral(266).Put(1, 1).FixedDistance(2).FixedLiteral(256);  // length 14, distance 3
         return w.Finish();
     },
     OK, TextOf("abcabcabcabcabcab")},

    // ---- dynamic block header
    {"dynamic_287_literal_codes",
     [] { BitWriter w; Header(w, 1, 2); w.Put(30, 5).Put(0, 5).Put(0, 4); return w.Finish(); }, BAD_DATA, {}},
    {"dynamic_288_literal_codes",
     [] { BitWriter w; Header(w, 1, 2); w.Put(31, 5).Put(0, 5).Put(0, 4); return w.Finish(); }, BAD_DATA, {}},
    {"dynamic_31_distance_codes",
     [] { BitWriter w; Header(w, 1, 2); w.Put(0, 5).Put(30, 5).Put(0, 4); return w.Finish(); }, BAD_DATA, {}},
    {"dynamic_32_distance_codes",
     [] { BitWriter w; Header(w, 1, 2); w.Put(0, 5).Put(31, 5).Put(0, 4); return w.Finish(); }, BAD_DATA, {}},
    {"code_length_code_oversubscribed",
     [] {
         BitWriter w;
         Header(w, 1, 2);
         w.Put(0, 5).Put(0, 5).Put(0, 4);                // 257, 1, 4 code-length codes
         // Code-length code lengths come in the order 16, 17, 18, 0 and onward; three one-bit
         // codes sum to 3/2 of the code space, which the test expects to be BAD_STREAM.
         w.Put(1, 3).Put(1, 3).Put(1, 3).Put(0, 3);      // 16, 17, 18: length 1 each
         return w.Finish();
     },
     BAD_STREAM, {}},
    {"code_length_code_incomplete",
     [] {
         BitWriter w;
         Header(w, 1, 2);
         w.Put(0, 5).Put(0, 5).Put(0, 4);
         // The sum is 3/4, short of a complete code, and here the expected result is BAD_DATA
         // rather than BAD_STREAM.
         w.Put(2, 3).Put(2, 3).Put(2, 3).Put(0, 3);  // three of four 2-bit patterns
         return w.Finish();
     },
     BAD_DATA, {}},
    {"code_length_code_empty",
     [] {
         BitWriter w;
         Header(w, 1, 2);
         w.Put(0, 5).Put(0, 5).Put(0, 4);
         // These are four 3-bit lengths, all zero, so there is no code-length code at all; the
         // zero byte after them gives the decoder input past the header.
         w.Put(0, 12);
         w.Put(0, 8);
         return w.Finish();
     },
     BAD_DATA, {}},
    {"code_length_single_code_other_pattern_invalid",
     [] {
         BitWriter w;
         Header(w, 1, 2);
         w.Put(0, 5).Put(0, 5).Put(0, 4);
         w.Put(0, 3).Put(0, 3).Put(0, 3).Put(1, 3);  // only symbol 0, length 1: code "0"
         w.Put(0, 1).Put(1, 1);                      // a length 0, then the unused pattern
         w.Put(0, 8);
         return w.Finish();
     },
     BAD_DATA, {}},
    {"repeat_16_first_repeats_zero",
     [] {
         BitWriter w;
         Header(w, 1, 2);
         // Code-length symbols 1, 2 and 18 get 2 bits and 16 and 17 get 3: 3/4 + 2/8 = 1, a
         // complete code.
         std::vector<int> cl(19, 0);
         cl[1] = 2, cl[2] = 2, cl[16] = 3, cl[17] = 3, cl[18] = 2;
         PutDynamicHeader(w, 258, 1, cl, 18,
                          {{16, 3},                      // 6 times the previous length: 0
                           {18, 80},                     // 91 zeros: up to 'a'
                           {1, 0},                       // 'a'
                           {18, 127}, {18, 9},           // 138 + 20 zeros: up to 256
                           {2, 0}, {2, 0},               // end of block, length 3
                           {1, 0}});                     // distance 0
         // The header gave 'a', 256 and 257 the lengths of SmallLiterals and the distance symbol
         // length 1, so these writers produce the codes the decoder built.
         HuffmanWriter lit(SmallLiterals());
         lit.Put(w, 'a');
         lit.Put(w, 257);
         w.Put(0, 1);  // distance symbol 0 (distance 1)
         lit.Put(w, 256);
         return w.Finish();
     },
     OK, TextOf("aaaa")},
    {"repeat_ending_exactly_at_nl_plus_nd",
     [] {
         BitWriter w;
         Header(w, 1, 2);
         std::vector<int> cl(19, 0);
         cl[1] = 1, cl[17] = 2, cl[18] = 2;
         // The lengths total 257 + 3 = 260: 11 + 86 = 97 zeros, 'a' at 97, 138 + 20 = 158 zeros up
         // to 256, end of block, then symbol 17 with extra 0 writes three zeros for all three
         // distances.
         PutDynamicHeader(w, 257, 3, cl, 18, {{18, 86}, {1, 0}, {18, 127}, {18, 9}, {1, 0}, {17, 0}});
         w.Put(0, 1).Put(1, 1);  // 'a' (code 0), end of block (code 1)
         return w.Finish();
     },
     OK, TextOf("a")},
    {"repeat_past_nl_plus_nd",
     [] {
         BitWriter w;
         Header(w, 1, 2);
         std::vector<int> cl(19, 0);
         cl[1] = 1, cl[17] = 2, cl[18] = 2;
         // Symbol 17 with extra 1 writes four zeros, one past the 260 lengths the header declared,
         // so the header itself fails.
         PutDynamicHeader(w, 257, 3, cl, 18, {{18, 86}, {1, 0}, {18, 127}, {18, 9}, {1, 0}, {17, 1}});
         w.Put(0, 8);
         return w.Finish();
     },
     BAD_DATA, {}},

    // ---- dynamic block codes
    {"literal_code_oversubscribed",
     [] {
         BitWriter w;
         Header(w, 1, 2);
         // 257 one-bit codes far overfill the code space; the second argument gives the distance
         // lengths.
         std::vector<int> lit(257, 1);
         PutPlainDynamicHeader(w, lit, {1});
         return w.Finish();
     },
     BAD_STREAM, {}},
    {"literal_code_incomplete",
     [] {
         BitWriter w;
         Header(w, 1, 2);
         std::vector<int> lit(257, 0);
         // 'a' at 1 bit and end of block at 2 bits cover only 3/4 of the code space.
         lit['a'] = 1, lit[256] = 2;
         PutPlainDynamicHeader(w, lit, {1});
         w.Put(0, 8);
         return w.Finish();
     },
     BAD_DATA, {}},
    {"distance_code_oversubscribed",
     [] {
         BitWriter w;
         Header(w, 1, 2);
         // Three one-bit distance codes sum to 3/2.
         PutPlainDynamicHeader(w, SmallLiterals(), {1, 1, 1});
         return w.Finish();
     },
     BAD_STREAM, {}},
    {"distance_code_incomplete",
     [] {
         BitWriter w;
         Header(w, 1, 2);
         // Three two-bit distance codes sum to 3/4.
         PutPlainDynamicHeader(w, SmallLiterals(), {2, 2, 2});
         w.Put(0, 8);
         return w.Finish();
     },
     BAD_DATA, {}},
    {"distance_single_code_of_length_1",
     [] {
         BitWriter w;
         Header(w, 1, 2);
         // A lone distance length of 1 is accepted: its code 0 is distance 1, giving 'a' plus
         // three copies.
         PutPlainDynamicHeader(w, SmallLiterals(), {1});
         HuffmanWriter lit(SmallLiterals());
         lit.Put(w, 'a');
         lit.Put(w, 257);
         w.Put(0, 1);
         lit.Put(w, 256);
         return w.Finish();
     },
     OK, TextOf("aaaa")},
    {"distance_single_code_other_pattern_invalid",
     [] {
         BitWriter w;
         Header(w, 1, 2);
         PutPlainDynamicHeader(w, SmallLiterals(), {1});
         HuffmanWriter lit(SmallLiterals());
         lit.Put(w, 'a');
         lit.Put(w, 257);
         // Bit 1 is the unused half of the single-code distance table.
         w.Put(1, 1);
         w.Put(0, 8);
         return w.Finish();
     },
     BAD_DATA, {}},
    {"distance_code_empty_literals_only",
     [] {
         BitWriter w;
         Header(w, 1, 2);
         // With no distance code, a block that uses only literals still decodes.
         PutPlainDynamicHeader(w, SmallLiterals(), {0});
         HuffmanWriter lit(SmallLiterals());
         lit.Put(w, 'a');
         lit.Put(w, 'a');
         lit.Put(w, 256);
         return w.Finish();
     },
     OK, TextOf("aa")},
    {"distance_code_empty_length_met",
     [] {
         BitWriter w;
         Header(w, 1, 2);
         PutPlainDynamicHeader(w, SmallLiterals(), {0});
         HuffmanWriter lit(SmallLiterals());
         lit.Put(w, 'a');
         // A length symbol then needs a distance, which has no code.
         lit.Put(w, 257);
         w.Put(0, 8);
         return w.Finish();
     },
     BAD_DATA, {}},
    {"literal_code_empty",
     [] {
         BitWriter w;
         Header(w, 1, 2);
         // Not even end of block has a code.
         PutPlainDynamicHeader(w, std::vector<int>(257, 0), {0});
         w.Put(0, 8);
         return w.Finish();
     },
     BAD_DATA, {}},
    {"literal_code_with_subtables",
     [] {
         // Lengths 1..14 for literals 'a'..'n', 15 for 'o' and the end of block: a complete
         // code whose long codes sit in sub-tables behind the 9-bit first level.
         BitWriter w;
         Header(w, 1, 2);
         std::vector<int> lit(257, 0);
         // The Kraft sum is 1/2 + 1/4 + ... + 1/2^14 = 1 - 1/2^14, and the two 15-bit codes add
         // 2/2^15, so the code is exactly complete.
         for (int k = 0; k < 14; k++) lit['a' + k] = k + 1;
         lit['o'] = 15;
         lit[256] = 15;
         PutPlainDynamicHeader(w, lit, {0});
         HuffmanWriter code(lit);
         for (int c : std::string("onmlkjihgfedcba")) code.Put(w, c);
         code.Put(w, 256);
         return w.Finish();
     },
     OK, TextOf("onmlkjihgfedcba")},
};

// Test names and CTest show a case by its name, not as a dump of its bytes.
void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class HandMadeStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(HandMadeStream, GivesItsResultAndOutputInEveryMode) {
    const StreamCase& c = GetParam();
    // The stream is made before the allocation count is reset, so only decoding counts toward
    // LiveAllocations.
    const Bytes stream = c.make();
    ResetAllocations();

    Bytes memory;
    // The limit of 70000 is above the largest expected output, 65535 bytes.
    EXPECT_EQ(InflateInMemory(stream, &memory, 70000), c.result);
    EXPECT_TRUE(memory == c.output) << "memory mode gave " << memory.size() << " bytes";

    // With 1-byte blocks the file side refills before every byte, so decoder state must carry
    // across every byte boundary.
    for (uint32_t blockSize : {2048u, 1u}) {
        SCOPED_TRACE(blockSize);
        FileSideRun file = InflateFileSide(stream, blockSize);
        EXPECT_EQ(file.result, c.result);
        EXPECT_TRUE(file.output == c.output) << "file side gave " << file.output.size() << " bytes";
        EXPECT_TRUE(file.refillOnlyWhenEmpty);
        EXPECT_TRUE(file.flushBlocksFull);
    }
    // This is checked after all modes, failures included, so a failing path that leaks a table
    // shows here.
    EXPECT_EQ(LiveAllocations, 0) << "decoding tables left allocated";
}

// Case names become test names, so each must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HandMadeStream, ::testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

}  // namespace
