// Raw Deflate decoder (RFC 1951) and its Huffman decoding tables.
//
// One decoder, global state, one stream at a time. Input arrives only through the ByteSource
// (NextByte, with Refill behind it), output leaves only through the OutputSink (the window is
// flushed into OutputBuffer, FlushOutput takes full 2048-byte blocks). In memory mode the
// output lands contiguously at OutputCursor and FlushOutput is never called.
#pragma once
#include <stdint.h>

// ---- ByteSource -----------------------------------------------------------------------
extern uint8_t* InputCursor;   // next input byte
extern int32_t InputCount;     // input bytes still waiting at InputCursor
extern uint16_t FetchedByte;   // the decoder's holder for the last byte delivered

// Supplied by the file side (the archive input; the native tests supply their own).
// Loads the next block of the current entry's data; returns its size n. For n > 0 it sets
// InputCursor to the block's first byte and InputCount to n - 1; for n = 0 InputCount to 0.
unsigned Refill();

// Stores the next input byte, zero-extended, in *cell and returns 8; returns 0 and leaves
// *cell alone when the input is exhausted.
inline int NextByte(uint16_t* cell) {
    int32_t old = InputCount--;
    if (old == 0 && Refill() == 0) return 0;
    *cell = *InputCursor++;
    return 8;
}

// ---- OutputSink -----------------------------------------------------------------------
enum {
    OUTPUT_BLOCK_SIZE = 2048,
    WINDOW_SIZE = 32768,
    // The window's block as start-up allocates it: 8 spare bytes behind the used part, which
    // the decoder never reads or writes.
    WINDOW_ALLOC = WINDOW_SIZE + 8,
};
extern uint8_t* OutputBuffer;  // the file side's 2048-byte block
extern uint8_t* OutputCursor;  // where the next output byte goes
extern uint32_t OutputCount;   // bytes waiting since the last FlushOutput, 0..2048
extern uint32_t MemoryMode;    // non-zero while a memory-mode caller decodes

// Supplied by the file side: hands on the OutputCount bytes of OutputBuffer (progress, CRC,
// write) and resets OutputCursor and OutputCount. Called only when MemoryMode is clear and
// OutputCount has reached 2048.
void FlushOutput();

// Passes the first count bytes of Window to the sink in pieces (see OutputSink above).
void FlushWindow(uint16_t count);

// ---- Decoder --------------------------------------------------------------------------
// The sliding window: WINDOW_SIZE bytes used; allocated by start-up (WINDOW_ALLOC zero-filled
// bytes), never cleared between streams.
extern uint8_t* Window;
extern uint32_t BitBuffer;
extern uint16_t BitCount;
extern uint16_t WindowPos;
// Set once this stream has filled the window (FlushWindow of a whole window): until then only
// the WindowPos bytes written by the stream itself are history a distance may reach.
extern bool WindowWrapped;

// Results of InflateStream and of every decoder function behind it, each with one meaning:
//   0  INFLATE_OK          the stream (inside the decoder: the block) is complete
//   1  INFLATE_BAD_DATA    an invalid code (a free pattern, or any code of an empty code), a
//                          stored length that does not match its complement, a dynamic header
//                          with too many codes or a repeat past its end, an incomplete dynamic
//                          code, a distance reaching before the stream's first byte
//   2  INFLATE_BAD_STREAM  block type 3, over-subscribed code lengths, or the input ended
//                          mid-stream
// After any result but INFLATE_OK the stream is abandoned: the window is not flushed.
enum InflateResult {
    INFLATE_OK = 0,
    INFLATE_BAD_DATA = 1,
    INFLATE_BAD_STREAM = 2,
};

// Decodes one raw Deflate stream from the ByteSource into the OutputSink; starts clean, so the
// decoding tables of a stream abandoned from inside FlushOutput are freed here.
InflateResult InflateStream();

// Constant tables (RFC 1951). Length tables are indexed by symbol - FIRST_LENGTH_SYMBOL for
// 257..287; 286 and 287 carry OP_INVALID as their extra bits so that they build as invalid codes.
// Distance tables by symbol 0..29.
enum { END_OF_BLOCK_SYMBOL = 256, FIRST_LENGTH_SYMBOL = 257 };
extern const uint16_t LengthBase[31];
extern const uint16_t LengthExtra[31];
extern const uint16_t DistanceBase[30];
extern const uint16_t DistanceExtra[30];
// The order in which a dynamic block sends its code-length code lengths.
extern const uint8_t CodeLengthOrder[19];
// First-level widths requested for a dynamic block's literal/length and distance codes.
extern const int32_t LiteralLookupBits;
extern const int32_t DistanceLookupBits;

// ---- Decoding tables ------------------------------------------------------------------
// A code is decoded by looking up its next input bits in a table of DecodeEntry; a long code
// continues through a link into a sub-table (decode_table.cpp shows how the levels are laid out).
// One entry, as the stub lays it out (8 bytes; 16 on a 64-bit host, whose pointer is 8 bytes):
//
//    31              16 15          8 7           0
//   +------------------+-------------+-------------+
//   |    (padding)     |    bits     |     op      |  op: what the entry is (below)
//   +------------------+-------------+-------------+  bits: input bits it accounts for at
//   |          value (bits 0..15) or subtable       |  its level (the rest of the code's
//   +-----------------------------------------------+  length, or for a link the lookup width)
//
//   op  0..13   length or distance: base in value, followed by op extra bits
//       15      end of block (OP_END_OF_BLOCK)
//       16      literal, or code-length symbol, in value (OP_LITERAL)
//       17..32  link (OP_LINK + w): subtable is indexed by the next w input bits
//       99      invalid code (OP_INVALID): an unused pattern, or length symbols 286 and 287
// Every op above OP_LINK is a link or OP_INVALID: the decoder tests for both with one compare.
enum {
    OP_MAX_EXTRA_BITS = 13,  // the most extra bits of a length (5) or distance (13)
    OP_END_OF_BLOCK = 15,
    OP_LITERAL = 16,
    OP_LINK = 16,            // plus the sub-table's width, 1..16
    OP_INVALID = 99,
};
static_assert(OP_MAX_EXTRA_BITS < OP_END_OF_BLOCK, "extra bits stay below the end-of-block op");
static_assert(OP_LINK + 16 < OP_INVALID, "links stay below the invalid op");

struct DecodeEntry {
    uint8_t op;
    uint8_t bits;
    union {
        uint16_t value;
        DecodeEntry* subtable;
    };
};

// Results of BuildDecodeTable:
//   0  BUILD_COMPLETE        every code pattern is used; also the empty code (no symbol used) and
//                            a single code of length 1 (the other 1-bit pattern decodes as invalid)
//   1  BUILD_INCOMPLETE      patterns are left free; the tables are built all the same and the
//                            free patterns decode as invalid codes
//   2  BUILD_OVERSUBSCRIBED  the lengths need more patterns than there are; nothing is built
enum BuildResult {
    BUILD_COMPLETE = 0,
    BUILD_INCOMPLETE = 1,
    BUILD_OVERSUBSCRIBED = 2,
};

// Builds the lookup tables of a code from its lengths (0..16, 0 = unused), one per symbol
// 0..symbolCount-1. Symbols below firstBaseSymbol are simple (OP_LITERAL, or OP_END_OF_BLOCK for
// END_OF_BLOCK_SYMBOL); a symbol sym from firstBaseSymbol on takes its op from
// extra[sym - firstBaseSymbol] and its value from base[sym - firstBaseSymbol]. *width is the
// requested first-level width on entry and the width used on return; *code the first-level
// table, or 0 for the empty code.
// Runs out of memory only through CodecOutOfMemory (no return).
BuildResult BuildDecodeTable(const uint16_t* lengths, uint32_t symbolCount,
                             uint32_t firstBaseSymbol, const uint16_t* base, const uint16_t* extra,
                             DecodeEntry** code, int32_t* width);
// Releases every allocation of a code's chain; 0 does nothing.
void FreeDecodeTable(DecodeEntry* code);
