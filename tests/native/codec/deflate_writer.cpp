/*
 * Builds Deflate pieces for the tests: canonical Huffman codes from code lengths, and dynamic
 * block headers written through a BitWriter. PutPlainDynamicHeader picks a code-length code and a
 * symbol list and passes them to PutDynamicHeader, which writes the header fields and then each
 * code-length symbol through a HuffmanWriter whose codes come from CanonicalCodes.
 */
#include "deflate_writer.h"

#include "codec/inflate.h"

std::vector<uint32_t> CanonicalCodes(const std::vector<int>& lengths) {
    // Lengths are counted per value; count[0] is cleared after counting so that unused symbols do
    // not push the first code of length 1 away from 0.
    int count[17] = {0};
    for (int len : lengths) count[len]++;
    count[0] = 0;
    uint32_t next[17] = {0};
    uint32_t code = 0;
    // next[bits] is the first code of that length: the previous first code plus the previous
    // length's count, shifted left once; lengths {2,1,3,3} give next[1] = 0, next[2] = 0b10,
    // next[3] = 0b110.
    for (int bits = 1; bits <= 16; bits++) {
        code = (code + (uint32_t)count[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<uint32_t> codes(lengths.size(), 0);
    for (size_t sym = 0; sym < lengths.size(); sym++)
        if (lengths[sym] != 0) codes[sym] = next[lengths[sym]]++;
    return codes;
}

void PutDynamicHeader(BitWriter& w, int nl, int nd, const std::vector<int>& codeLengthLengths, int nb,
                      const std::vector<CodeLengthSymbol>& symbols) {
    w.Put((uint32_t)(nl - 257), 5);  // HLIT
    w.Put((uint32_t)(nd - 1), 5);    // HDIST
    w.Put((uint32_t)(nb - 4), 4);    // HCLEN
    // Only the first nb code-length lengths are sent, 3 bits each, in CodeLengthOrder rather than
    // in symbol order.
    for (int j = 0; j < nb; j++) w.Put((uint32_t)codeLengthLengths[CodeLengthOrder[j]], 3);
    HuffmanWriter code(codeLengthLengths);
    for (const CodeLengthSymbol& s : symbols) {
        code.Put(w, s.symbol);
        // The repeat symbols 16, 17 and 18 carry 2, 3 and 7 extra bits after their code.
        if (s.symbol == 16) w.Put((uint32_t)s.extra, 2);
        if (s.symbol == 17) w.Put((uint32_t)s.extra, 3);
        if (s.symbol == 18) w.Put((uint32_t)s.extra, 7);
    }
}

void PutPlainDynamicHeader(BitWriter& w, const std::vector<int>& literalLengths,
                           const std::vector<int>& distanceLengths) {
    std::vector<int> codeLengthLengths(19, 0);
    // Sixteen 4-bit codes fill the code exactly, and 16..18 stay unused, so every length goes out
    // as its own symbol with no repeats.
    for (int s = 0; s < 16; s++) codeLengthLengths[s] = 4;
    std::vector<CodeLengthSymbol> symbols;
    for (int len : literalLengths) symbols.push_back({len, 0});
    for (int len : distanceLengths) symbols.push_back({len, 0});
    PutDynamicHeader(w, (int)literalLengths.size(), (int)distanceLengths.size(), codeLengthLengths, 19, symbols);
}
