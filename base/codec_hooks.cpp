// The memory hooks of the codec (codec/codec_hooks.h), for the stub: local heap blocks, and the
// fixed "not enough memory" error when a decoding table cannot be had.
#include "codec/codec_hooks.h"
#include "base/errors.h"

void* CodecAllocZeroed(uint32_t size) {
    return LocalAlloc(LPTR, size);
}

void CodecFree(void* block) {
    LocalFree(block);
}

void CodecOutOfMemory() {
    FatalError(NotEnoughMemoryText);
}
