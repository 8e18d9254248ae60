// Huffman decoding tables: from a list of code lengths to a chain of lookup tables in canonical
// code order, and back to free memory.
//
// A code is decoded by a first-level table indexed by its next l input bits; codes longer than
// l bits continue in sub-tables indexed by the bits that follow. Every level is one zero-filled
// allocation of 2^j entries behind one header entry; the headers link the allocations of one
// code in the order they were made, so one walk releases them all.
//
// Format notes: the codes are canonical (RFC 1951, 3.2.2) and the input sends each code's first
// bit first, so the table index is the code with its bits reversed, and the current code is
// counted upwards in that reversed form. A code with free patterns left (incomplete) is built
// all the same, the free patterns becoming dummy codes of the longest length whose entries say
// "invalid code" (OP_INVALID).
#include "codec/codec_hooks.h"
#include "codec/inflate.h"

namespace {

enum {
    MAX_CODE_LENGTH = 16,  // lengths 0..16 are accepted; Deflate itself sends at most 15
    MAX_SYMBOLS = 288,     // the fixed literal/length code, the largest alphabet
};

// Allocates one level of 2^bits entries behind its header and appends it to the chain whose
// last header is *tail (0 while the chain is empty). On failure the whole chain goes, then the
// out-of-memory error is raised.
DecodeEntry* NewLevel(uint32_t bits, DecodeEntry* first, DecodeEntry** tail) {
    uint32_t size = ((1u << bits) + 1) * (uint32_t)sizeof(DecodeEntry);
    DecodeEntry* header = (DecodeEntry*)CodecAllocZeroed(size);
    if (header == 0) {
        FreeDecodeTable(first);
        CodecOutOfMemory();
    }
    if (*tail != 0) (*tail)->subtable = header;
    *tail = header;
    return header + 1;
}

}  // namespace

// Entry assumptions: n <= 288 and every length is 0..16; base and extra cover the symbols
//   from s on (they may be 0 when s >= n).
// On return: *code and *width as described in inflate.h; for BUILD_OVERSUBSCRIBED *code is 0
//   and nothing stays allocated.
BuildResult BuildDecodeTable(const uint16_t* lengths, uint32_t n, uint32_t s, const uint16_t* base,
                             const uint16_t* extra, DecodeEntry** code, int32_t* width) {
    uint32_t count[MAX_CODE_LENGTH + 1];  // symbols of each length
    for (uint32_t k = 0; k <= MAX_CODE_LENGTH; k++) count[k] = 0;
    for (uint32_t sym = 0; sym < n; sym++) count[lengths[sym]]++;
    *code = 0;
    if (count[0] == n) {  // no symbol used: the empty code
        *width = 0;
        return BUILD_COMPLETE;
    }

    int32_t kmin = 1, g = MAX_CODE_LENGTH;
    while (count[kmin] == 0) kmin++;
    while (count[g] == 0) g--;
    int32_t l = *width;
    if (l < kmin) l = kmin;
    if (l > g) l = g;
    *width = l;

    // Count the free code patterns length by length; a deficit means over-subscribed lengths.
    // What stays free at the longest length becomes dummy codes of that length.
    int32_t spare = 1 << kmin;
    for (int32_t k = kmin; k < g; k++) {
        spare -= (int32_t)count[k];
        if (spare < 0) return BUILD_OVERSUBSCRIBED;
        spare <<= 1;
    }
    spare -= (int32_t)count[g];
    if (spare < 0) return BUILD_OVERSUBSCRIBED;
    count[g] += (uint32_t)spare;

    // The used symbols sorted by length, then by symbol: the canonical order of their codes.
    uint16_t sorted[MAX_SYMBOLS];
    uint32_t offset[MAX_CODE_LENGTH + 1];
    offset[1] = 0;
    for (int32_t k = 1; k < g; k++) offset[k + 1] = offset[k] + count[k];
    uint32_t used = 0;
    for (uint32_t sym = 0; sym < n; sym++) {
        if (lengths[sym] != 0) {
            sorted[offset[lengths[sym]]++] = (uint16_t)sym;
            used++;
        }
    }

    // Place the codes. i is the current code, bit-reversed; level h starts at input bit w and
    // was opened for the code prefix prefix[h] (the low w bits of i).
    DecodeEntry* levels[MAX_CODE_LENGTH + 1];
    uint32_t levelBits[MAX_CODE_LENGTH + 1];
    uint32_t prefix[MAX_CODE_LENGTH + 1];
    DecodeEntry* first = 0;
    DecodeEntry* tail = 0;
    uint32_t i = 0, p = 0;
    int32_t h = -1, w = -l;
    prefix[0] = 0;
    for (int32_t k = kmin; k <= g; k++) {
        for (uint32_t a = count[k]; a-- != 0;) {  // a: codes of length k after this one
            while (k > w + l) {
                h++;
                w += l;
                // The smallest table that the codes of this prefix fill, at most l bits wide.
                int32_t z = g - w < l ? g - w : l;
                int32_t j = k - w;
                uint32_t f = 1u << j;
                if (f > a + 1) {
                    f -= a + 1;
                    for (int32_t t = 1; j < z; t++) {
                        if (++j == z) break;
                        f <<= 1;
                        if (f <= count[k + t]) break;
                        f -= count[k + t];
                    }
                }
                DecodeEntry* table = NewLevel((uint32_t)j, first, &tail);
                if (first == 0) first = table;
                levels[h] = table;
                levelBits[h] = (uint32_t)j;
                if (h > 0) {
                    prefix[h] = i;
                    DecodeEntry* link = &levels[h - 1][i >> (w - l)];
                    link->op = (uint8_t)(OP_LINK + j);
                    link->bits = (uint8_t)l;
                    link->subtable = table;
                }
            }

            DecodeEntry entry;
            entry.subtable = 0;
            entry.bits = (uint8_t)(k - w);
            if (p >= used) {
                entry.op = OP_INVALID;
            } else {
                uint32_t sym = sorted[p++];
                if (sym < s) {
                    entry.op = sym < END_OF_BLOCK_SYMBOL ? OP_LITERAL : OP_END_OF_BLOCK;
                    entry.value = (uint16_t)sym;
                } else {
                    entry.op = (uint8_t)extra[sym - s];
                    entry.value = base[sym - s];
                }
            }
            uint32_t end = 1u << levelBits[h];
            for (uint32_t index = i >> w; index < end; index += 1u << (k - w)) levels[h][index] = entry;

            // Next code of the canonical order, counted in bit-reversed form.
            uint32_t m = 1u << (k - 1);
            while (i & m) {
                i ^= m;
                m >>= 1;
            }
            i ^= m;
            while ((i & ((1u << w) - 1)) != prefix[h]) {
                h--;
                w -= l;
            }
        }
    }
    *code = first;
    return spare != 0 && g != 1 ? BUILD_INCOMPLETE : BUILD_COMPLETE;
}

void FreeDecodeTable(DecodeEntry* code) {
    DecodeEntry* header = code != 0 ? code - 1 : 0;
    while (header != 0) {
        DecodeEntry* next = header->subtable;
        CodecFree(header);
        header = next;
    }
}
