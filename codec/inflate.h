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
enum { OUTPUT_BLOCK_SIZE = 2048, WINDOW_SIZE = 32768 };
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
// The sliding window: 32768 bytes used; allocated by start-up (32776 zero-filled bytes),
// never cleared between streams.
extern uint8_t* Window;
extern uint32_t BitBuffer;
extern uint16_t BitCount;
extern uint16_t WindowPos;

// Results of the decoder operations.
enum InflateResult {
    INFLATE_OK = 0,          // stream or block complete
    INFLATE_BAD_DATA = 1,    // invalid code, bad stored length, bad dynamic header
    INFLATE_BAD_STREAM = 2,  // block type 3, over-subscribed code, or input ended mid-stream
};

int InflateStream();

// Constant tables (RFC 1951). Length tables are indexed by symbol - 257 for 257..287; 286 and
// 287 carry 99 extra bits so that they decode as invalid codes. Distance tables by symbol 0..29.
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
//   op   0..13  length/distance base in value, op extra bits follow
//        15     end of block
//        16     literal (or code-length symbol) in value
//        17..32 link: subtable is indexed by the next op - 16 bits
//        99     invalid code
struct DecodeEntry {
    uint8_t op;
    uint8_t bits;  // input bits this entry accounts for at its level
    union {
        uint16_t value;
        DecodeEntry* subtable;
    };
};

enum BuildResult { BUILD_COMPLETE = 0, BUILD_INCOMPLETE = 1, BUILD_OVERSUBSCRIBED = 2 };

// Builds the lookup tables of a code from its lengths (0..16, 0 = unused). Symbols below s are
// simple (op 16, or 15 for 256); symbols from s on take op = extra[sym - s], value = base[sym - s].
// *width is the requested first-level width on entry and the width used on return.
// Runs out of memory only through CodecOutOfMemory (no return).
int BuildDecodeTable(const uint16_t* lengths, uint32_t n, uint32_t s, const uint16_t* base,
                     const uint16_t* extra, DecodeEntry** code, int32_t* width);
// Releases every allocation of a code's chain; 0 does nothing.
void FreeDecodeTable(DecodeEntry* code);
