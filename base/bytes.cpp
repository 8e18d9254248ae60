// Byte and text helpers: the stub has no C runtime, so it carries its own. The byte loops are
// written once, as the memcpy, memcmp, memset and strlen that the compiler calls on its own
// (program/compiler_support.cpp in the stub, the C runtime in the test programs); these helpers
// only give them the stub's names and types.
#include "base/bytes.h"

void CopyBytes(void* destination, const void* source, uint32_t n) { __builtin_memcpy(destination, source, n); }

bool BytesEqual(const void* a, const void* b, uint32_t n) { return __builtin_memcmp(a, b, n) == 0; }

void FillBytes(void* destination, uint8_t value, uint32_t n) { __builtin_memset(destination, value, n); }

uint32_t TextLength(const char* text) { return (uint32_t)__builtin_strlen(text); }

void CopyText(char* destination, const char* text, uint32_t capacity) {
    if (capacity == 0) return;
    uint32_t n = 0;
    while (n + 1 < capacity && text[n]) {
        destination[n] = text[n];
        ++n;
    }
    destination[n] = 0;
}

bool AppendText(char* destination, const char* text, uint32_t capacity) {
    uint32_t used = TextLength(destination);
    uint32_t added = TextLength(text);
    if (used + added + 1 > capacity) return false;
    CopyBytes(destination + used, text, added + 1);
    return true;
}
