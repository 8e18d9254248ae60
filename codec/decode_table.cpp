// Huffman decoding tables: from a list of code lengths to a chain of lookup tables in canonical
// code order, and back to free memory.
//
// A code is decoded by a first-level table indexed by its next lookupBits input bits; codes
// longer than that continue in sub-tables indexed by the bits that follow, each at most
// lookupBits wide. Every entry is one DecodeEntry (drawn in inflate.h), and a code shorter than
// its table's width fills every entry whose index starts with its bits, so a lookup may read
// bits beyond the code and still find it: a 2-bit code 01 in a 3-bit table fills the indexes
// 010 and 110 (first input bit lowest).
//
// What this file deliberately does not do:
//   - check its input: symbolCount <= MAX_SYMBOLS and lengths <= MAX_CODE_LENGTH are the
//     callers' promise (the decoder checks its symbol counts, and no length it reads exceeds 15);
//   - judge a code: an incomplete one is built all the same, its free patterns becoming dummy
//     codes of the longest length whose entries say OP_INVALID, and reported as
//     BUILD_INCOMPLETE; whether that is an error is the caller's business (the fixed distance
//     code is incomplete by design);
//   - keep tables: every call allocates afresh, and FreeDecodeTable releases them;
//   - return on a failed allocation: it frees what it built and raises CodecOutOfMemory.
// Over-subscribed lengths are found before anything is allocated.
//
// Layout of one code's tables. Each level is one zero-filled allocation: a header entry, then
// the level's 2^bits entries; the table pointers handed out (the code, link targets) point just
// past the header. The headers' subtable fields chain the allocations in the order they were
// made, so one walk releases them all:
//
//   *code --+                          link entry --+
//           v                                       v
//   +--------+------------------+      +--------+------------------+
//   | header | first-level table|      | header |    sub-table     |      ...
//   +--------+------------------+      +--------+------------------+
//       |                              ^    |
//       +------------------------------+    +---> next allocation's header (0 at the end)
//
// Format notes: the codes are canonical (RFC 1951, 3.2.2) and the input sends each code's first
// bit first, so the table index is the code with its bits reversed, and the current code is
// counted upwards in that reversed form.
#include "codec/codec_hooks.h"
#include "codec/inflate.h"

namespace {

enum {
    // Lengths 0..16 are accepted; Deflate itself sends at most 15.
    MAX_CODE_LENGTH = 16,
    // The fixed literal/length code is the largest alphabet: 286 symbols and 2 more that take
    // part in the code without being valid.
    MAX_SYMBOLS = 288,
    // Level h indexes the input bits from h * lookupBits on and is opened only for a code with
    // bits there, so h * lookupBits < MAX_CODE_LENGTH; with lookupBits at least 1, h stays
    // below MAX_CODE_LENGTH.
    MAX_LEVELS = MAX_CODE_LENGTH,
};

// Allocates one level of 2^bits entries behind its header and appends it to the chain whose
// last header is *lastHeader (0 while the chain is empty); firstTable is the chain's first
// level (0 while empty). On failure the whole chain goes, then the out-of-memory error is raised.
DecodeEntry* NewLevel(uint32_t bits, DecodeEntry* firstTable, DecodeEntry** lastHeader) {
    uint32_t size = ((1u << bits) + 1) * (uint32_t)sizeof(DecodeEntry);
    DecodeEntry* header = (DecodeEntry*)CodecAllocZeroed(size);
    if (header == 0) {
        FreeDecodeTable(firstTable);
        CodecOutOfMemory();
    }
    if (*lastHeader != 0) (*lastHeader)->subtable = header;
    *lastHeader = header;
    return header + 1;
}

}  // namespace

// Entry assumptions: symbolCount <= MAX_SYMBOLS and every length is 0..MAX_CODE_LENGTH; base and
//   extra cover the symbols from firstBaseSymbol on (they may be 0 when firstBaseSymbol >=
//   symbolCount).
// On return: *code and *width as described in inflate.h; for BUILD_OVERSUBSCRIBED *code is 0
//   and nothing was allocated.
BuildResult BuildDecodeTable(const uint16_t* lengths, uint32_t symbolCount,
                             uint32_t firstBaseSymbol, const uint16_t* base, const uint16_t* extra,
                             DecodeEntry** code, int32_t* width) {
    // How many codes have each length (index 0: unused symbols).
    uint32_t lengthCount[MAX_CODE_LENGTH + 1];
    for (uint32_t length = 0; length <= MAX_CODE_LENGTH; length++) lengthCount[length] = 0;
    for (uint32_t sym = 0; sym < symbolCount; sym++) lengthCount[lengths[sym]]++;
    *code = 0;
    if (lengthCount[0] == symbolCount) {  // no symbol used: the empty code
        *width = 0;
        return BUILD_COMPLETE;
    }

    int32_t shortest = 1;               // the shortest length in use
    int32_t longest = MAX_CODE_LENGTH;  // the longest length in use
    while (lengthCount[shortest] == 0) shortest++;
    while (lengthCount[longest] == 0) longest--;
    int32_t lookupBits = *width;  // width of the first level, and the most any sub-table takes
    if (lookupBits < shortest) lookupBits = shortest;
    if (lookupBits > longest) lookupBits = longest;
    *width = lookupBits;

    // Count the free code patterns length by length; a deficit means over-subscribed lengths.
    // What stays free at the longest length becomes dummy codes of that length.
    int32_t freePatterns = 1 << shortest;  // patterns not yet taken, at the current length
    for (int32_t length = shortest; length < longest; length++) {
        freePatterns -= (int32_t)lengthCount[length];
        if (freePatterns < 0) return BUILD_OVERSUBSCRIBED;
        freePatterns <<= 1;
    }
    freePatterns -= (int32_t)lengthCount[longest];
    if (freePatterns < 0) return BUILD_OVERSUBSCRIBED;
    lengthCount[longest] += (uint32_t)freePatterns;

    // The used symbols sorted by length, then by symbol: the canonical order of their codes.
    uint16_t codeOrder[MAX_SYMBOLS];
    uint32_t nextSlot[MAX_CODE_LENGTH + 1];  // where codeOrder takes the next symbol of a length
    nextSlot[1] = 0;
    for (int32_t length = 1; length < longest; length++)
        nextSlot[length + 1] = nextSlot[length] + lengthCount[length];
    uint32_t usedCount = 0;  // symbols in codeOrder; the dummy codes come after them
    for (uint32_t sym = 0; sym < symbolCount; sym++) {
        if (lengths[sym] != 0) {
            codeOrder[nextSlot[lengths[sym]]++] = (uint16_t)sym;
            usedCount++;
        }
    }

    // Place the codes in canonical order, opening levels on the way. The levels open for the
    // current code form a path: level 0 is the first-level table, level h its sub-table for the
    // code's bits below h * lookupBits.
    DecodeEntry* levelTable[MAX_LEVELS];  // the table of each open level
    uint32_t levelBits[MAX_LEVELS];       // its width
    uint32_t levelPrefix[MAX_LEVELS];     // the code bits that lead to it (low bits of the code)
    DecodeEntry* firstTable = 0;          // the first-level table: what *code returns
    DecodeEntry* lastHeader = 0;          // the header of the latest allocation
    uint32_t reversedCode = 0;            // the current code, bit-reversed: first input bit lowest
    uint32_t placed = 0;                  // symbols of codeOrder placed so far
    int32_t level = -1;                   // the deepest open level
    int32_t levelStart = -lookupBits;     // the input bit at which its index starts
    levelPrefix[0] = 0;
    for (int32_t length = shortest; length <= longest; length++) {
        // codesAfter: the codes of this length still to come after the current one.
        for (uint32_t codesAfter = lengthCount[length]; codesAfter-- != 0;) {
            // Open levels until the current one holds the code's last bit.
            while (length > levelStart + lookupBits) {
                level++;
                levelStart += lookupBits;
                // The smallest table that the codes of this prefix fill, at most lookupBits wide
                // and no wider than the longest code needs: start at the current code's width and
                // widen one bit at a time while the codes of this length and the next leave
                // patterns free.
                int32_t widthLimit =
                    longest - levelStart < lookupBits ? longest - levelStart : lookupBits;
                int32_t tableBits = length - levelStart;
                uint32_t patternsLeft = 1u << tableBits;  // table patterns the codes do not cover
                if (patternsLeft > codesAfter + 1) {
                    patternsLeft -= codesAfter + 1;
                    for (int32_t longer = 1; tableBits < widthLimit; longer++) {
                        if (++tableBits == widthLimit) break;
                        patternsLeft <<= 1;
                        if (patternsLeft <= lengthCount[length + longer]) break;
                        patternsLeft -= lengthCount[length + longer];
                    }
                }
                DecodeEntry* table = NewLevel((uint32_t)tableBits, firstTable, &lastHeader);
                if (firstTable == 0) firstTable = table;
                levelTable[level] = table;
                levelBits[level] = (uint32_t)tableBits;
                if (level > 0) {
                    levelPrefix[level] = reversedCode;
                    uint32_t linkIndex = reversedCode >> (levelStart - lookupBits);
                    DecodeEntry* link = &levelTable[level - 1][linkIndex];
                    link->op = (uint8_t)(OP_LINK + tableBits);
                    link->bits = (uint8_t)lookupBits;
                    link->subtable = table;
                }
            }

            DecodeEntry entry;
            entry.subtable = 0;
            entry.bits = (uint8_t)(length - levelStart);
            if (placed >= usedCount) {
                entry.op = OP_INVALID;  // a dummy code filling a free pattern
            } else {
                uint32_t sym = codeOrder[placed++];
                if (sym < firstBaseSymbol) {
                    entry.op = sym < END_OF_BLOCK_SYMBOL ? OP_LITERAL : OP_END_OF_BLOCK;
                    entry.value = (uint16_t)sym;
                } else {
                    entry.op = (uint8_t)extra[sym - firstBaseSymbol];
                    entry.value = base[sym - firstBaseSymbol];
                }
            }
            // The entry fills every index of its level that starts with the code's bits there.
            uint32_t tableSize = 1u << levelBits[level];
            for (uint32_t index = reversedCode >> levelStart; index < tableSize;
                 index += 1u << (length - levelStart))
                levelTable[level][index] = entry;

            // Next code of the canonical order, counted in bit-reversed form: clear the trailing
            // ones from the code's last bit downwards, then set the first zero met.
            uint32_t bit = 1u << (length - 1);
            while (reversedCode & bit) {
                reversedCode ^= bit;
                bit >>= 1;
            }
            reversedCode ^= bit;
            // Back to the deepest open level whose prefix the new code still has.
            while ((reversedCode & ((1u << levelStart) - 1)) != levelPrefix[level]) {
                level--;
                levelStart -= lookupBits;
            }
        }
    }
    *code = firstTable;
    // A lone code of length 1 leaves one pattern free yet counts as complete: Deflate sends a
    // code of one symbol with one bit.
    return freePatterns != 0 && longest != 1 ? BUILD_INCOMPLETE : BUILD_COMPLETE;
}

void FreeDecodeTable(DecodeEntry* code) {
    DecodeEntry* header = code != 0 ? code - 1 : 0;
    while (header != 0) {
        DecodeEntry* next = header->subtable;
        CodecFree(header);
        header = next;
    }
}
