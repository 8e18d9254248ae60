// What the codec needs from the program around it. The codec stays free of Windows headers:
// the stub supplies these with LocalAlloc/LocalFree and FatalError, the native tests with
// calloc/free and an exception.
#pragma once
#include <stdint.h>

// A zero-filled block of size bytes, or 0 when memory runs out.
void* CodecAllocZeroed(uint32_t size);
void CodecFree(void* block);
// A decoding table could not be allocated: reports "not enough memory" and does not return.
[[noreturn]] void CodecOutOfMemory();
