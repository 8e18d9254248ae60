// The decoder's side of the OutputSink: the window leaves through OutputCursor in pieces that
// fill the file side's 2048-byte block, each full block going to FlushOutput.
//
// In memory mode the output runs on contiguously at OutputCursor and FlushOutput is never
// called; OutputCount still counts through the same pieces and falls back to 0 where a block
// would have been full, exactly as if a FlushOutput that only clears it had run.
#include "codec/inflate.h"

namespace {

// A plain forward copy: the stub has no C runtime to lend a memcpy.
inline void CopyForward(uint8_t* to, const uint8_t* from, uint32_t n) {
    while (n >= sizeof(uintptr_t)) {
        uintptr_t w;
        __builtin_memcpy(&w, from, sizeof w);
        __builtin_memcpy(to, &w, sizeof w);
        to += sizeof w;
        from += sizeof w;
        n -= sizeof w;
    }
    while (n-- != 0) *to++ = *from++;
}

}  // namespace

void FlushWindow(uint16_t count) {
    const uint8_t* from = Window;
    uint32_t left = count;
    while (left != 0) {
        uint32_t piece = OUTPUT_BLOCK_SIZE - OutputCount;
        if (piece > left) piece = left;
        CopyForward(OutputCursor, from, piece);
        from += piece;
        left -= piece;
        OutputCursor += piece;
        OutputCount += piece;
        if (OutputCount == OUTPUT_BLOCK_SIZE) {
            if (MemoryMode) {
                OutputCount = 0;
            } else {
                FlushOutput();
            }
        }
    }
}
