// The decoder's side of the OutputSink: the window leaves through OutputCursor in pieces that
// fill the file side's 2048-byte block, each full block going to FlushOutput.
//
// In memory mode the output runs on contiguously at OutputCursor and FlushOutput is never
// called; OutputCount still counts through the same pieces and falls back to 0 where a block
// would have been full, exactly as if a FlushOutput that only clears it had run.
//
// The pieces are bulk copies through memcpy: the C library's natively, the stub's own (one
// rep movsb) in the stub.
#include "codec/inflate.h"

void FlushWindow(uint16_t count) {
    if (count == WINDOW_SIZE) WindowWrapped = true;
    const uint8_t* from = Window;
    uint32_t left = count;
    while (left != 0) {
        uint32_t piece = OUTPUT_BLOCK_SIZE - OutputCount;
        if (piece > left) piece = left;
        __builtin_memcpy(OutputCursor, from, piece);  // the stub supplies memcpy (rep movsb)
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
