// Raw Deflate decoder (RFC 1951): the stream and its blocks. The data of a Huffman block is
// decoded by DecodeBlockData (decode_block_data.cpp), the window leaves through FlushWindow
// (flush_window.cpp), the bit input is described in bit_input.h.
//
// Every function here returns an InflateResult, with the meanings of the table in inflate.h.
// The decoding tables' BuildResult becomes an InflateResult in one place only (ResultOfBuild).
//
// Every block frees the decoding tables it built on every exit. The tables of a block that is
// left for good from inside FlushOutput (a write error or an abort in the file side) or by a
// failed allocation are freed by the next InflateStream, which always starts clean.
#include "codec/inflate.h"

#include "codec/bit_input.h"

uint8_t* InputCursor;
int32_t InputCount;
uint16_t FetchedByte;
uint8_t* OutputBuffer;
uint8_t* OutputCursor;
uint32_t OutputCount;
uint32_t MemoryMode;
uint8_t* Window;
uint32_t BitBuffer;
uint16_t BitCount;
uint16_t WindowPos;
bool WindowWrapped;
uint32_t FillerBits;

// Symbols 257..287; 286 and 287 take OP_INVALID as their extra bits, which makes them invalid
// codes in the tables.
const uint16_t LengthBase[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
                                 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
const uint16_t LengthExtra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                  3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, OP_INVALID, OP_INVALID};
const uint16_t DistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,
                                   33,   49,   65,   97,   129,  193,   257,   385,   513,   769,
                                   1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
const uint16_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
const uint8_t CodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
const int32_t LiteralLookupBits = 9;
const int32_t DistanceLookupBits = 6;

// An empty code (all lengths zero) is decoded through this one invalid entry of width 0, so a
// lookup in it fails like any invalid code without consuming a bit.
const DecodeEntry EmptyCode[1] = {{OP_INVALID, 0, {0}}};

namespace {

enum {
    // Block types (BTYPE); type 3 is reserved and an error.
    BLOCK_STORED = 0,
    BLOCK_FIXED = 1,
    BLOCK_DYNAMIC = 2,
    // First-level widths requested for the fixed codes and the code-length code. The fixed
    // literal code's 8- and 9-bit codes continue in sub-tables; the other two widths reach the
    // longest length their codes can have (5 bits; 7, the most a 3-bit length field holds), so
    // those codes need no sub-table.
    FIXED_LITERAL_BITS = 7,
    FIXED_DISTANCE_BITS = 5,
    CODE_LENGTH_BITS = 7,
    // The fixed codes: 288 literal/length codes (286 and 287 take part in the code but are
    // invalid) and 30 distance codes of 5 bits (of the 32 patterns, 30 and 31 are left free).
    FIXED_LITERAL_CODES = 288,
    FIXED_DISTANCE_CODES = 30,
    FIXED_DISTANCE_LENGTH = 5,
    // What a dynamic block may declare; its header fields allow up to 288 and 32.
    MAX_LITERAL_CODES = 286,
    MAX_DISTANCE_CODES = 30,
    CODE_LENGTH_CODES = 19,
    // Code-length symbols: 0..15 are lengths; the three repeat symbols follow.
    REPEAT_PREVIOUS = 16,     // the previous length 3..6 times (2 more bits)
    REPEAT_ZERO = 17,         // zero 3..10 times (3 more bits)
    REPEAT_ZERO_LONG = 18,    // zero 11..138 times (7 more bits)
};

// The codes of the block being decoded; each block decoder frees them on every exit.
enum { LITERAL_CODE, DISTANCE_CODE, CODE_LENGTH_CODE, BLOCK_CODES };
DecodeEntry* BlockCodes[BLOCK_CODES];

void ReleaseBlockCodes() {
    for (int k = 0; k < BLOCK_CODES; k++) {
        FreeDecodeTable(BlockCodes[k]);
        BlockCodes[k] = 0;
    }
}

const DecodeEntry* CodeOrEmpty(const DecodeEntry* code) {
    return code != 0 ? code : EmptyCode;
}

// What a block's code means for the stream once built: an incomplete code is bad data, lengths
// that over-subscribe the code make a bad stream. (The fixed distance code is incomplete by
// design; DecodeFixedBlock accepts it before asking here.)
InflateResult ResultOfBuild(BuildResult built) {
    switch (built) {
        case BUILD_COMPLETE: return INFLATE_OK;
        case BUILD_INCOMPLETE: return INFLATE_BAD_DATA;
        case BUILD_OVERSUBSCRIBED: return INFLATE_BAD_STREAM;
    }
    // Not reached: every BuildResult has its case. Telling the compiler so lets it fold the
    // switch away where the two numberings agree, as they do today (0, 1, 2 to 0, 1, 2).
    __builtin_unreachable();
}

// Runs the data of a Huffman block through the two codes in BlockCodes, then frees them.
InflateResult DecodeWithBlockCodes(int32_t lw, int32_t dw) {
    InflateResult result = DecodeBlockData(CodeOrEmpty(BlockCodes[LITERAL_CODE]),
                                           CodeOrEmpty(BlockCodes[DISTANCE_CODE]), (uint32_t)lw,
                                           (uint32_t)dw);
    ReleaseBlockCodes();
    return result;
}

// Format notes: the stored bytes start at the next byte boundary, and LEN is followed by its
// one's complement. The bytes already fetched into the bit buffer are whole bytes there (all
// fetches are), so they are taken from the buffer first; the rest comes straight from the
// input block, and only when the block is empty through NextByte, which is exactly where a
// byte-by-byte reader would reach Refill too.
InflateResult DecodeStoredBlock() {
    BitState st = LoadBits();
    if (!Drop(st, st.count & 7)) return INFLATE_BAD_STREAM;
    Need(st, 16);
    uint32_t length = (uint32_t)(st.buffer & 0xFFFF);
    if (!Drop(st, 16)) return INFLATE_BAD_STREAM;
    Need(st, 16);
    uint32_t complement = (uint32_t)(st.buffer & 0xFFFF);
    if (!Drop(st, 16)) return INFLATE_BAD_STREAM;
    if (length != (~complement & 0xFFFF)) return INFLATE_BAD_DATA;

    uint8_t* window = Window;
    uint32_t pos = WindowPos;
    while (length != 0) {
        uint32_t n = 1;
        if (st.count == 0 && InputCount > 0) {
            n = WINDOW_SIZE - pos;
            if (n > length) n = length;
            if (n > (uint32_t)InputCount) n = (uint32_t)InputCount;
            const uint8_t* in = InputCursor;
            __builtin_memcpy(window + pos, in, n);
            InputCursor += n;
            InputCount -= (int32_t)n;
            FetchedByte = in[n - 1];
        } else {
            Need(st, 8);
            window[pos] = (uint8_t)st.buffer;
            if (!Drop(st, 8)) return INFLATE_BAD_STREAM;
        }
        length -= n;
        pos += n;
        if (pos == WINDOW_SIZE) {
            FlushWindow(WINDOW_SIZE);
            pos = 0;
        }
    }
    WindowPos = (uint16_t)pos;
    StoreBits(st);
    return INFLATE_OK;
}

// The fixed codes are built anew for every fixed block. The distance code is incomplete by
// design (30 of the 32 five-bit codes are used; 30 and 31 decode as invalid), so
// BUILD_INCOMPLETE is accepted for it.
InflateResult DecodeFixedBlock() {
    uint16_t lengths[FIXED_LITERAL_CODES];
    uint32_t sym = 0;
    for (; sym < 144; sym++) lengths[sym] = 8;
    for (; sym < 256; sym++) lengths[sym] = 9;
    for (; sym < 280; sym++) lengths[sym] = 7;
    for (; sym < FIXED_LITERAL_CODES; sym++) lengths[sym] = 8;
    int32_t lw = FIXED_LITERAL_BITS;
    BuildResult built = BuildDecodeTable(lengths, FIXED_LITERAL_CODES, FIRST_LENGTH_SYMBOL,
                                         LengthBase, LengthExtra, &BlockCodes[LITERAL_CODE], &lw);
    if (built != BUILD_COMPLETE) {
        ReleaseBlockCodes();
        return ResultOfBuild(built);
    }
    for (sym = 0; sym < FIXED_DISTANCE_CODES; sym++) lengths[sym] = FIXED_DISTANCE_LENGTH;
    int32_t dw = FIXED_DISTANCE_BITS;
    built = BuildDecodeTable(lengths, FIXED_DISTANCE_CODES, 0, DistanceBase, DistanceExtra,
                             &BlockCodes[DISTANCE_CODE], &dw);
    if (built == BUILD_OVERSUBSCRIBED) {
        ReleaseBlockCodes();
        return ResultOfBuild(built);
    }
    return DecodeWithBlockCodes(lw, dw);
}

// Reads the nl + nd code lengths of a dynamic block through the code-length code.
// Format notes: REPEAT_PREVIOUS copies the previous length, which is 0 at the start and after
// a run of zeros (REPEAT_ZERO, REPEAT_ZERO_LONG); a repeat may not run past nl + nd. The
// code-length code's width is its longest length, so it has no sub-tables.
InflateResult ReadCodeLengths(BitState& st, uint16_t* lengths, uint32_t total, uint32_t width) {
    const DecodeEntry* code = BlockCodes[CODE_LENGTH_CODE];
    uint32_t i = 0;
    uint16_t last = 0;
    while (i < total) {
        if (code == 0) return INFLATE_BAD_DATA;
        Need(st, width);
        DecodeEntry entry = code[LowBits(st.buffer, width)];
        if (entry.op == OP_INVALID) return InvalidCodeResult(st, entry.bits);
        if (!Drop(st, entry.bits)) return INFLATE_BAD_STREAM;
        uint16_t sym = entry.value;
        if (sym < REPEAT_PREVIOUS) {
            lengths[i++] = sym;
            last = sym;
            continue;
        }
        uint32_t bits = 2, repeat = 3;
        uint16_t value = last;
        if (sym == REPEAT_ZERO) {
            bits = 3;
            value = 0;
        } else if (sym == REPEAT_ZERO_LONG) {
            bits = 7;
            repeat = 11;
            value = 0;
        }
        Need(st, bits);
        repeat += (uint32_t)LowBits(st.buffer, bits);
        if (!Drop(st, bits)) return INFLATE_BAD_STREAM;
        if (i + repeat > total) return INFLATE_BAD_DATA;
        while (repeat-- != 0) lengths[i++] = value;
        last = value;
    }
    return INFLATE_OK;
}

InflateResult DecodeDynamicBlock() {
    BitState st = LoadBits();
    Need(st, 5);
    uint32_t nl = 257 + (uint32_t)LowBits(st.buffer, 5);  // HLIT: 257..288 literal/length codes
    if (!Drop(st, 5)) return INFLATE_BAD_STREAM;
    Need(st, 5);
    uint32_t nd = 1 + (uint32_t)LowBits(st.buffer, 5);  // HDIST: 1..32 distance codes
    if (!Drop(st, 5)) return INFLATE_BAD_STREAM;
    Need(st, 4);
    uint32_t nb = 4 + (uint32_t)LowBits(st.buffer, 4);  // HCLEN: 4..19 code-length code lengths
    if (!Drop(st, 4)) return INFLATE_BAD_STREAM;
    if (nl > MAX_LITERAL_CODES || nd > MAX_DISTANCE_CODES) return INFLATE_BAD_DATA;

    uint16_t lengths[MAX_LITERAL_CODES + MAX_DISTANCE_CODES];
    for (uint32_t j = 0; j < CODE_LENGTH_CODES; j++) {
        uint16_t length = 0;
        if (j < nb) {  // 3 bits each, in CodeLengthOrder; the rest are 0
            Need(st, 3);
            length = (uint16_t)LowBits(st.buffer, 3);
            if (!Drop(st, 3)) return INFLATE_BAD_STREAM;
        }
        lengths[CodeLengthOrder[j]] = length;
    }
    int32_t bw = CODE_LENGTH_BITS;
    BuildResult built = BuildDecodeTable(lengths, CODE_LENGTH_CODES, CODE_LENGTH_CODES, 0, 0,
                                         &BlockCodes[CODE_LENGTH_CODE], &bw);
    InflateResult result = ResultOfBuild(built);
    if (result == INFLATE_OK) result = ReadCodeLengths(st, lengths, nl + nd, (uint32_t)bw);
    ReleaseBlockCodes();
    if (result != INFLATE_OK) return result;
    StoreBits(st);

    int32_t lw = LiteralLookupBits;
    built = BuildDecodeTable(lengths, nl, FIRST_LENGTH_SYMBOL, LengthBase, LengthExtra,
                             &BlockCodes[LITERAL_CODE], &lw);
    if (built != BUILD_COMPLETE) {
        ReleaseBlockCodes();
        return ResultOfBuild(built);
    }
    int32_t dw = DistanceLookupBits;
    built = BuildDecodeTable(lengths + nl, nd, 0, DistanceBase, DistanceExtra,
                             &BlockCodes[DISTANCE_CODE], &dw);
    if (built != BUILD_COMPLETE) {
        ReleaseBlockCodes();
        return ResultOfBuild(built);
    }
    return DecodeWithBlockCodes(lw, dw);
}

// Reads a block header and decodes the block; *final is set when it was the last one.
InflateResult DecodeBlock(uint32_t* final) {
    BitState st = LoadBits();
    Need(st, 1);
    *final = (uint32_t)(st.buffer & 1);
    if (!Drop(st, 1)) return INFLATE_BAD_STREAM;
    Need(st, 2);
    uint32_t type = (uint32_t)(st.buffer & 3);
    if (!Drop(st, 2)) return INFLATE_BAD_STREAM;
    StoreBits(st);
    switch (type) {
        case BLOCK_STORED: return DecodeStoredBlock();
        case BLOCK_FIXED: return DecodeFixedBlock();
        case BLOCK_DYNAMIC: return DecodeDynamicBlock();
        default: return INFLATE_BAD_STREAM;
    }
}

}  // namespace

InflateResult InflateStream() {
    ReleaseBlockCodes();
    WindowPos = 0;
    WindowWrapped = false;
    BitCount = 0;
    BitBuffer = 0;
    FillerBits = 0;
    uint32_t final = 0;
    do {
        InflateResult result = DecodeBlock(&final);
        if (result != INFLATE_OK) return result;
    } while (!final);
    FlushWindow(WindowPos);
    return INFLATE_OK;
}
