// Byte and text helpers: the stub has no C runtime, so it carries its own.
#include "base/bytes.h"

void CopyBytes(void* destination, const void* source, uint32_t n) {
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    while (n--) *d++ = *s++;
}

bool BytesEqual(const void* a, const void* b, uint32_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(a);
    const uint8_t* q = static_cast<const uint8_t*>(b);
    while (n--)
        if (*p++ != *q++) return false;
    return true;
}

void FillBytes(void* destination, uint8_t value, uint32_t n) {
    uint8_t* d = static_cast<uint8_t*>(destination);
    while (n--) *d++ = value;
}

uint32_t TextLength(const char* text) {
    uint32_t n = 0;
    while (text[n]) ++n;
    return n;
}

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
