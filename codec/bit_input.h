// Bit input of the Deflate decoder, shared by its files (not part of the codec's interface).
//
// Glossary of the bit state a block decoder keeps in locals (BitState):
//   buffer  input bits fetched but not consumed; the next bit of the stream is the lowest.
//           Outside the fast loop the bits above count are zero.
//   count   valid bits in buffer (including filler bits).
//   filler  how many of the top count bits are filler: bytes that NextByte could not deliver
//           because the input had ended (the decoder then repeats FetchedByte).
//
// End of input. A lookup needs its table's full width, so near the end of a stream the decoder
// asks for bits the stream does not have; NextByte then reports end of input and the decoder
// takes FetchedByte again as filler. Such look-ahead is harmless as long as no filler bit is
// consumed: every entry is replicated over all the bits above its own, so filler bits in an
// index never change the entry found. Filler bytes only ever arrive after the last real byte,
// so they sit at the top of the buffer, and a drop of n bits consumes filler exactly when
// n > count - filler. Every drop outside the fast loop checks that (Drop) and the decoder stops
// with INFLATE_BAD_STREAM at once; an invalid code whose bits reach into filler also counts as
// truncated input, not as bad data (InvalidCodeResult). A complete stream never consumes
// filler, so it decodes exactly as if the check were not there; a truncated one ends after at
// most the output its real bits describe. The fast loop runs only while filler is 0 and the
// input block holds enough bytes for a whole symbol, so it needs no check.
//
// Wider buffer. Inside a block the buffer is the machine word (64 bits on 64-bit hosts), so the
// fast loop fetches up to 7 bytes at once from the input block and decodes a whole
// length/distance pair per fetch. Between blocks the state goes back to the 32-bit BitBuffer:
// StoreBits hands whole look-ahead bytes back to the input block until at most 32 bits remain.
// This is safe because the fast loop fetches only from the current block, and Refill is only
// reached (through NextByte) while fewer than 16 bits are held, so every bit from position 16
// up came from the current block; the bytes handed back lie at position 25 and up.
#pragma once
#include <stdint.h>

#include "codec/inflate.h"

// CODEC_WORD32 forces the 32-bit buffer of the stub on a 64-bit host, so the native tests
// cover that variant of the fast loop too.
#ifdef CODEC_WORD32
typedef uint32_t BitWord;
#else
typedef uintptr_t BitWord;
#endif
enum { BIT_WORD_BITS = sizeof(BitWord) * 8 };
static_assert(BIT_WORD_BITS == 32 || BIT_WORD_BITS == 64, "the bit buffer is a 32- or 64-bit word");

enum {
    WINDOW_MASK = WINDOW_SIZE - 1,
    MAX_NEED = 16,  // the most bits any single Need asks for (a stored block's LEN)
};

// Filler bits held in BitBuffer between blocks of the current stream (see above).
extern uint32_t FillerBits;

struct BitState {
    BitWord buffer;
    uint32_t count;
    uint32_t filler;
};

inline BitWord LowBits(BitWord value, uint32_t n) {
    return value & (((BitWord)1 << n) - 1);
}

inline BitState LoadBits() {
    BitState st;
    st.buffer = BitBuffer;
    st.count = BitCount;
    st.filler = FillerBits;
    return st;
}

// Entry assumptions: bits above st.count are zero; no filler when st.count > 32 (filler only
//   arrives while fewer than 16 bits are held, and the fast loop never runs with filler).
// On return: BitBuffer/BitCount hold at most 32 bits; InputCursor/InputCount took back the
//   whole bytes beyond them.
inline void StoreBits(BitState st) {
    while (st.count > 32) {
        st.count -= 8;
        InputCursor--;
        InputCount++;
    }
    if (st.count < 32) st.buffer = LowBits(st.buffer, st.count);
    BitBuffer = (uint32_t)st.buffer;
    BitCount = (uint16_t)st.count;
    FillerBits = st.filler;
}

// Ensure n bits (n <= MAX_NEED): whole bytes from NextByte, only as many as needed. Past the
// end of input FetchedByte comes again and counts as filler. A memory-mode stream is all the
// input there is, so its end is the end of input without asking Refill: the file side behind
// Refill belongs to an archive entry, not to the stream in memory.
inline void Need(BitState& st, uint32_t n) {
    while (st.count < n) {
        if ((InputCount == 0 && MemoryMode) || NextByte(&FetchedByte) == 0) st.filler += 8;
        st.buffer |= (BitWord)FetchedByte << st.count;
        st.count += 8;
    }
}

// Drop n bits; false (and nothing dropped) when that would consume filler.
inline bool Drop(BitState& st, uint32_t n) {
    if (n + st.filler > st.count) return false;
    st.buffer >>= n;
    st.count -= n;
    return true;
}

// The result for an invalid entry accounting for bits bits: bad data when those bits are real,
// truncated input when they reach into filler.
inline InflateResult InvalidCodeResult(const BitState& st, uint32_t bits) {
    return bits + st.filler > st.count ? INFLATE_BAD_STREAM : INFLATE_BAD_DATA;
}

// Decodes literal/length and distance codes until the end of block. Both codes non-empty here:
// callers pass EmptyCode (width 0) for an empty one.
InflateResult DecodeBlockData(const DecodeEntry* literals, const DecodeEntry* distances,
                              uint32_t lw, uint32_t dw);
extern const DecodeEntry EmptyCode[1];
