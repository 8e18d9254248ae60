// Raw Deflate decoder (RFC 1951): the stream and its blocks. The data of a Huffman block is
// decoded by DecodeBlockData (decode_block_data.cpp), the window leaves through FlushWindow
// (flush_window.cpp), the bit input is described in bit_input.h.
//
// Results, the same in every function here:
//   0  INFLATE_OK          block or stream complete
//   1  INFLATE_BAD_DATA    invalid code, bad stored length, bad dynamic header, incomplete code
//   2  INFLATE_BAD_STREAM  block type 3, over-subscribed code lengths, or input ended mid-stream
// After a non-zero result the stream is abandoned: the window is not flushed.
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
uint32_t FillerBits;

// Symbols 257..287; 286 and 287 have 99 extra bits, which makes them invalid codes.
const uint16_t LengthBase[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
                                 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
const uint16_t LengthExtra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                  3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99};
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
    FIXED_LITERAL_BITS = 7,
    FIXED_DISTANCE_BITS = 5,
    CODE_LENGTH_BITS = 7,
    MAX_LITERAL_CODES = 286,
    MAX_DISTANCE_CODES = 30,
    CODE_LENGTH_CODES = 19,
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

// Runs the data of a Huffman block through the two codes in BlockCodes, then frees them.
int DecodeWithBlockCodes(int32_t lw, int32_t dw) {
    int result = DecodeBlockData(CodeOrEmpty(BlockCodes[LITERAL_CODE]),
                                 CodeOrEmpty(BlockCodes[DISTANCE_CODE]), (uint32_t)lw, (uint32_t)dw);
    ReleaseBlockCodes();
    return result;
}

// Format notes: the stored bytes start at the next byte boundary, and LEN is followed by its
// one's complement. The bytes already fetched into the bit buffer are whole bytes there (all
// fetches are), so they are taken from the buffer first; the rest comes straight from the
// input block, and only when the block is empty through NextByte, which is exactly where a
// byte-by-byte reader would reach Refill too.
int DecodeStoredBlock() {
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
// design (30 of the 32 five-bit codes are used; 30 and 31 decode as invalid), so result 1 is
// accepted for it.
int DecodeFixedBlock() {
    uint16_t lengths[288];
    uint32_t sym = 0;
    for (; sym < 144; sym++) lengths[sym] = 8;
    for (; sym < 256; sym++) lengths[sym] = 9;
    for (; sym < 280; sym++) lengths[sym] = 7;
    for (; sym < 288; sym++) lengths[sym] = 8;
    int32_t lw = FIXED_LITERAL_BITS;
    int result = BuildDecodeTable(lengths, 288, 257, LengthBase, LengthExtra,
                                  &BlockCodes[LITERAL_CODE], &lw);
    if (result != BUILD_COMPLETE) {
        ReleaseBlockCodes();
        return result;
    }
    for (sym = 0; sym < 30; sym++) lengths[sym] = 5;
    int32_t dw = FIXED_DISTANCE_BITS;
    result = BuildDecodeTable(lengths, 30, 0, DistanceBase, DistanceExtra,
                              &BlockCodes[DISTANCE_CODE], &dw);
    if (result > BUILD_INCOMPLETE) {
        ReleaseBlockCodes();
        return result;
    }
    return DecodeWithBlockCodes(lw, dw);
}

// Reads the nl + nd code lengths of a dynamic block through the code-length code.
// Format notes: repeat symbol 16 copies the previous length, which is 0 at the start and after
// a run of zeros (17, 18); a repeat may not run past nl + nd. The code-length code's width is
// its longest length, so it has no sub-tables.
int ReadCodeLengths(BitState& st, uint16_t* lengths, uint32_t total, uint32_t width) {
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
        if (sym < 16) {
            lengths[i++] = sym;
            last = sym;
            continue;
        }
        uint32_t bits = 2, repeat = 3;
        uint16_t value = last;
        if (sym == 17) {
            bits = 3;
            value = 0;
        } else if (sym > 17) {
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

int DecodeDynamicBlock() {
    BitState st = LoadBits();
    Need(st, 5);
    uint32_t nl = 257 + (uint32_t)LowBits(st.buffer, 5);
    if (!Drop(st, 5)) return INFLATE_BAD_STREAM;
    Need(st, 5);
    uint32_t nd = 1 + (uint32_t)LowBits(st.buffer, 5);
    if (!Drop(st, 5)) return INFLATE_BAD_STREAM;
    Need(st, 4);
    uint32_t nb = 4 + (uint32_t)LowBits(st.buffer, 4);
    if (!Drop(st, 4)) return INFLATE_BAD_STREAM;
    if (nl > MAX_LITERAL_CODES || nd > MAX_DISTANCE_CODES) return INFLATE_BAD_DATA;

    uint16_t lengths[MAX_LITERAL_CODES + MAX_DISTANCE_CODES];
    for (uint32_t j = 0; j < CODE_LENGTH_CODES; j++) {
        uint16_t length = 0;
        if (j < nb) {
            Need(st, 3);
            length = (uint16_t)LowBits(st.buffer, 3);
            if (!Drop(st, 3)) return INFLATE_BAD_STREAM;
        }
        lengths[CodeLengthOrder[j]] = length;
    }
    int32_t bw = CODE_LENGTH_BITS;
    int result = BuildDecodeTable(lengths, CODE_LENGTH_CODES, CODE_LENGTH_CODES, 0, 0,
                                  &BlockCodes[CODE_LENGTH_CODE], &bw);
    if (result == BUILD_COMPLETE) result = ReadCodeLengths(st, lengths, nl + nd, (uint32_t)bw);
    ReleaseBlockCodes();
    if (result != INFLATE_OK) return result;
    StoreBits(st);

    int32_t lw = LiteralLookupBits;
    result = BuildDecodeTable(lengths, nl, 257, LengthBase, LengthExtra, &BlockCodes[LITERAL_CODE], &lw);
    if (result != BUILD_COMPLETE) {
        ReleaseBlockCodes();
        return result;
    }
    int32_t dw = DistanceLookupBits;
    result = BuildDecodeTable(lengths + nl, nd, 0, DistanceBase, DistanceExtra,
                              &BlockCodes[DISTANCE_CODE], &dw);
    if (result != BUILD_COMPLETE) {
        ReleaseBlockCodes();
        return result;
    }
    return DecodeWithBlockCodes(lw, dw);
}

// Reads a block header and decodes the block; *final is set when it was the last one.
int DecodeBlock(uint32_t* final) {
    BitState st = LoadBits();
    Need(st, 1);
    *final = (uint32_t)(st.buffer & 1);
    if (!Drop(st, 1)) return INFLATE_BAD_STREAM;
    Need(st, 2);
    uint32_t type = (uint32_t)(st.buffer & 3);
    if (!Drop(st, 2)) return INFLATE_BAD_STREAM;
    StoreBits(st);
    switch (type) {
        case 0: return DecodeStoredBlock();
        case 1: return DecodeFixedBlock();
        case 2: return DecodeDynamicBlock();
        default: return INFLATE_BAD_STREAM;
    }
}

}  // namespace

int InflateStream() {
    ReleaseBlockCodes();
    WindowPos = 0;
    BitCount = 0;
    BitBuffer = 0;
    FillerBits = 0;
    uint32_t final = 0;
    do {
        int result = DecodeBlock(&final);
        if (result != INFLATE_OK) return result;
    } while (!final);
    FlushWindow(WindowPos);
    return INFLATE_OK;
}
