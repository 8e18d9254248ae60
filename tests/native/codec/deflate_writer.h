// Hand-made Deflate streams for the tests: canonical codes from lengths and dynamic block
// headers written field by field.
#pragma once
#include <utility>
#include <vector>

#include "codec_harness.h"

// The canonical codes of RFC 1951, 3.2.2 for the given lengths (0 = unused).
std::vector<uint32_t> CanonicalCodes(const std::vector<int>& lengths);

struct CodeLengthSymbol {
    int symbol;  // 0..18
    int extra;   // repeat bits for 16, 17, 18
};

// A dynamic block header: HLIT, HDIST, HCLEN, the nb code-length code lengths (given in
// symbol order 0..18) and the code-length symbols sent with that code.
void PutDynamicHeader(BitWriter& w, int nl, int nd, const std::vector<int>& codeLengthLengths, int nb,
                      const std::vector<CodeLengthSymbol>& symbols);

// A dynamic block header that sends the literal/length and distance lengths plainly, one
// code-length symbol each, through a code giving symbols 0..15 four bits each.
void PutPlainDynamicHeader(BitWriter& w, const std::vector<int>& literalLengths,
                           const std::vector<int>& distanceLengths);

// Symbols of a code made from lengths.
class HuffmanWriter {
public:
    explicit HuffmanWriter(const std::vector<int>& lengths) : lengths_(lengths), codes_(CanonicalCodes(lengths)) {}
    void Put(BitWriter& w, int symbol) const { w.PutCode(codes_[symbol], lengths_[symbol]); }

private:
    std::vector<int> lengths_;
    std::vector<uint32_t> codes_;
};
