// The data of a Huffman block: literals and length/distance pairs until the end-of-block code.
// This is the decoder's inner loop.
//
// Two loops share the work:
//   fast     while the input block holds at least FAST_INPUT_MIN bytes, no filler is held and
//            the window has room for a whole match: the bit buffer is topped up from the block
//            a word at a time, and no per-byte bound is checked.
//   careful  one symbol at a time, every bit through Need/Drop as bit_input.h describes; it
//            handles the tail of each input block (and reaches Refill exactly where a
//            byte-by-byte reader would), the end of input and the window's wrap-around.
//
// Format notes: a distance shorter than the length repeats the bytes just written, so such
// copies go forward in order. A distance reaching back before the stream's first byte is
// invalid data, as zlib finds it ("too far back"): no valid stream does it, and the window
// there still holds what an earlier stream wrote (the stub's own texts, or the previous entry,
// which may have been encrypted). Until the stream has filled the window once, its history is
// the pos bytes before the write position. The window is circular, and the bytes just past the
// write position are the oldest history a later copy may still need, so no copy writes even
// one byte past its end.
//
// Measured (callgrind instructions per output byte over the tests/bench corpus; zlib's inflate
// takes 12.8 there, libdeflate 7.0): the first version of this loop took 14.2. Word copies of
// matches inside the window in either direction, short matches in two 4-byte moves and up to
// three literals per refill brought it to 11.9; bulk copies through memcpy in FlushWindow and
// stored blocks to 11.2. Tried and not kept: dropping a code together with its extra bits in
// one shift, and a precomputed input limit for the loop test (72.25 to 72.11 million
// instructions, no difference in time).
#include "codec/bit_input.h"

namespace {

typedef BitWord Word;  // unit of the match copies: the machine word

enum {
    // Bits one whole length/distance pair can consume: 15 + 5 (length) + 15 + 13 (distance).
    MAX_PAIR_BITS = 48,
    // A refill reads one word and tops the buffer up to at least WORD_BITS - 8 bits.
    REFILL_MIN_BITS = BIT_WORD_BITS - 8,
    // Input bytes the fast loop needs ahead for one symbol: with a 64-bit buffer one refill of
    // 8 bytes covers a pair (56 bits >= 48); with 32 bits it takes up to three refills of
    // 4 bytes, each advancing at most 3 bytes, so 3 + 3 + 4 = 10.
    FAST_INPUT_MIN = BIT_WORD_BITS == 64 ? 8 : 10,
    MAX_MATCH = 258,
    // The fast loop runs while a whole match fits before the window's end, keeping the window
    // position below WINDOW_SIZE afterwards.
    FAST_WINDOW_LIMIT = WINDOW_SIZE - MAX_MATCH - 1,
};
static_assert(BIT_WORD_BITS == 32 || REFILL_MIN_BITS >= MAX_PAIR_BITS, "one refill per pair");

// Why the fast loop stopped: near the end of the input block or of the window (the careful
// loop goes on from there), at the end-of-block code, or at invalid data (a code or a distance).
enum FastLoopStop { NEAR_A_LIMIT, AT_END_OF_BLOCK, AT_INVALID_DATA };

inline BitWord LoadWord(const uint8_t* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    BitWord v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
#else
    BitWord v = 0;
    for (unsigned k = 0; k < sizeof v; k++) v |= (BitWord)p[k] << (8 * k);
    return v;
#endif
}

inline void CopyWord(uint8_t* to, const uint8_t* from) {
    Word w;
    __builtin_memcpy(&w, from, sizeof w);
    __builtin_memcpy(to, &w, sizeof w);
}

// Copies length bytes to pos from src (both window indices, src masked), in runs that end at
// the window's end, byte by byte so that short distances repeat; flushes the window whenever
// it fills. Returns the new window position.
uint32_t CopyInRuns(uint8_t* window, uint32_t pos, uint32_t src, uint32_t length) {
    while (length != 0) {
        src &= WINDOW_MASK;
        uint32_t run = WINDOW_SIZE - (src > pos ? src : pos);
        if (run > length) run = length;
        length -= run;
        while (run-- != 0) window[pos++] = window[src++];
        if (pos == WINDOW_SIZE) {
            FlushWindow(WINDOW_SIZE);
            pos = 0;
        }
    }
    return pos;
}

// Copies a match whose source and destination both lie inside the window without wrapping
// (from + length and out + length at most at the window's end). Source and destination a word
// or more apart go a word at a time: a source behind the destination is read only where this
// copy has already written, one ahead of it only where it has not written yet, so every byte
// is what the byte-by-byte copy would read. The last word is aligned to the copy's end and may
// overlap the one before it.
inline void CopyMatch(uint8_t* out, const uint8_t* from, uint32_t length) {
    const uintptr_t apart = out > from ? (uintptr_t)(out - from) : (uintptr_t)(from - out);
    if (apart >= sizeof(Word)) {
        if (length >= sizeof(Word)) {
            uint8_t* const last = out + length - sizeof(Word);
            const uint8_t* const lastFrom = from + length - sizeof(Word);
            do {
                CopyWord(out, from);
                out += sizeof(Word);
                from += sizeof(Word);
            } while (out < last);
            CopyWord(last, lastFrom);
            return;
        }
        if (sizeof(Word) > 4 && length >= 4) {  // 4..7 bytes: two 4-byte moves that may overlap
            uint32_t head, tail;
            __builtin_memcpy(&head, from, 4);
            __builtin_memcpy(&tail, from + length - 4, 4);
            __builtin_memcpy(out, &head, 4);
            __builtin_memcpy(out + length - 4, &tail, 4);
            return;
        }
    }
    if (from + 1 == out) {
        uint8_t b = *from;
        for (uint32_t k = 0; k < length; k++) out[k] = b;
    } else {
        for (uint32_t k = 0; k < length; k++) out[k] = from[k];
    }
}

}  // namespace

// Entry assumptions: both codes are non-empty tables (EmptyCode stands for an empty one) with
//   first-level widths lw, dw <= 15; the bit state is in BitBuffer/BitCount/FillerBits.
// On return: INFLATE_OK at the end of block with the bit state and WindowPos stored back;
//   INFLATE_BAD_DATA for an invalid code or a distance before the stream's start,
//   INFLATE_BAD_STREAM when the input ended (state then
//   left as it is).
InflateResult DecodeBlockData(const DecodeEntry* literals, const DecodeEntry* distances,
                              uint32_t lw, uint32_t dw) {
    BitState st = LoadBits();
    uint8_t* const window = Window;
    uint32_t pos = WindowPos;

    for (;;) {
        // ---- fast loop ---------------------------------------------------------------
        if (st.filler == 0 && InputCount >= FAST_INPUT_MIN && pos <= FAST_WINDOW_LIMIT) {
            const uint8_t* in = InputCursor;
            const uint8_t* const inEnd = in + InputCount;
            BitWord buf = st.buffer;
            uint32_t cnt = st.count;
            FastLoopStop stop = NEAR_A_LIMIT;
            // Tops the buffer up from the block; the bits above cnt then hold the start of the
            // next byte, which is the same byte a later fetch ORs in again.
#define REFILL()                                          \
    do {                                                  \
        buf |= LoadWord(in) << cnt;                       \
        in += (BIT_WORD_BITS - 1 - cnt) >> 3;             \
        cnt |= BIT_WORD_BITS - 8;                         \
    } while (0)
#define DROP(n)     \
    do {            \
        buf >>= (n); \
        cnt -= (n); \
    } while (0)
            do {
                REFILL();
                DecodeEntry e = literals[LowBits(buf, lw)];
                if (e.op == OP_LITERAL) {
                    // Up to three literals per refill: 56 bits cover three codes of at most 15
                    // bits and the lookups between them. A 32-bit buffer takes one.
                    DROP(e.bits);
                    window[pos++] = (uint8_t)e.value;
                    if (BIT_WORD_BITS == 32) continue;
                    e = literals[LowBits(buf, lw)];
                    if (e.op != OP_LITERAL) continue;
                    DROP(e.bits);
                    window[pos++] = (uint8_t)e.value;
                    e = literals[LowBits(buf, lw)];
                    if (e.op != OP_LITERAL) continue;
                    DROP(e.bits);
                    window[pos++] = (uint8_t)e.value;
                    continue;
                }
                while (e.op > OP_LINK) {
                    if (e.op == OP_INVALID) {
                        stop = AT_INVALID_DATA;
                        break;
                    }
                    DROP(e.bits);
                    e = e.subtable[LowBits(buf, e.op - OP_LINK)];
                }
                if (stop != NEAR_A_LIMIT) break;
                DROP(e.bits);
                if (e.op == OP_LITERAL) {
                    window[pos++] = (uint8_t)e.value;
                    continue;
                }
                if (e.op == OP_END_OF_BLOCK) {
                    stop = AT_END_OF_BLOCK;
                    break;
                }
                uint32_t length = e.value + (uint32_t)LowBits(buf, e.op);
                DROP(e.op);

                if (BIT_WORD_BITS == 32) REFILL();
                e = distances[LowBits(buf, dw)];
                while (e.op > OP_LINK) {
                    if (e.op == OP_INVALID) {
                        stop = AT_INVALID_DATA;
                        break;
                    }
                    DROP(e.bits);
                    e = e.subtable[LowBits(buf, e.op - OP_LINK)];
                }
                if (stop != NEAR_A_LIMIT) break;
                DROP(e.bits);
                if (BIT_WORD_BITS == 32 && cnt < e.op) REFILL();
                uint32_t distance = e.value + (uint32_t)LowBits(buf, e.op);
                DROP(e.op);
                if (distance > pos && !WindowWrapped) {
                    stop = AT_INVALID_DATA;
                    break;
                }

                const uint32_t src = (pos - distance) & WINDOW_MASK;
                if (src + length <= WINDOW_SIZE) {
                    CopyMatch(window + pos, window + src, length);
                    pos += length;
                } else {
                    pos = CopyInRuns(window, pos, src, length);
                }
            } while (inEnd - in >= FAST_INPUT_MIN && pos <= FAST_WINDOW_LIMIT);
#undef REFILL
#undef DROP
            if (in != InputCursor) FetchedByte = in[-1];
            InputCount = (int32_t)(inEnd - in);
            InputCursor = (uint8_t*)in;
            st.buffer = LowBits(buf, cnt);
            st.count = cnt;
            if (stop == AT_END_OF_BLOCK) break;
            if (stop == AT_INVALID_DATA) return INFLATE_BAD_DATA;
        }

        // ---- careful loop: one symbol --------------------------------------------------
        Need(st, lw);
        DecodeEntry e = literals[LowBits(st.buffer, lw)];
        while (e.op > OP_LINK) {
            if (e.op == OP_INVALID) return InvalidCodeResult(st, e.bits);
            if (!Drop(st, e.bits)) return INFLATE_BAD_STREAM;
            Need(st, e.op - OP_LINK);
            e = e.subtable[LowBits(st.buffer, e.op - OP_LINK)];
        }
        if (!Drop(st, e.bits)) return INFLATE_BAD_STREAM;
        if (e.op == OP_LITERAL) {
            window[pos++] = (uint8_t)e.value;
            if (pos == WINDOW_SIZE) {
                FlushWindow(WINDOW_SIZE);
                pos = 0;
            }
            continue;
        }
        if (e.op == OP_END_OF_BLOCK) break;
        Need(st, e.op);
        uint32_t length = e.value + (uint32_t)LowBits(st.buffer, e.op);
        if (!Drop(st, e.op)) return INFLATE_BAD_STREAM;

        Need(st, dw);
        e = distances[LowBits(st.buffer, dw)];
        while (e.op > OP_LINK) {
            if (e.op == OP_INVALID) return InvalidCodeResult(st, e.bits);
            if (!Drop(st, e.bits)) return INFLATE_BAD_STREAM;
            Need(st, e.op - OP_LINK);
            e = e.subtable[LowBits(st.buffer, e.op - OP_LINK)];
        }
        if (!Drop(st, e.bits)) return INFLATE_BAD_STREAM;
        Need(st, e.op);
        uint32_t distance = e.value + (uint32_t)LowBits(st.buffer, e.op);
        if (!Drop(st, e.op)) return INFLATE_BAD_STREAM;
        if (distance > pos && !WindowWrapped) return INFLATE_BAD_DATA;
        pos = CopyInRuns(window, pos, pos - distance, length);
    }

    WindowPos = (uint16_t)pos;
    StoreBits(st);
    return INFLATE_OK;
}
