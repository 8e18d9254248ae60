// The few C library routines that GCC may call on its own (for structure copies, zero-filled
// locals, comparisons, and loops it recognises as one of them), for the stub, which links no C
// runtime. They are the stub's only byte loops of their kind: base/bytes.cpp's helpers call them.
// Only the stub links this file: test programs have the real C runtime.
//
// This file is compiled with -ffreestanding -fno-tree-loop-distribute-patterns, so that the
// compiler does not turn these very loops back into calls to themselves.
#include <stddef.h>

extern "C" {

void* memcpy(void* destination, const void* source, size_t n) {
    void* d = destination;
    __asm__ volatile("rep movsb" : "+D"(d), "+S"(source), "+c"(n) : : "memory");
    return destination;
}

void* memset(void* destination, int value, size_t n) {
    void* d = destination;
    __asm__ volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
    return destination;
}

void* memmove(void* destination, const void* source, size_t n) {
    unsigned char* d = static_cast<unsigned char*>(destination);
    const unsigned char* s = static_cast<const unsigned char*>(source);
    if (d <= s || d >= s + n) return memcpy(destination, source, n);
    while (n--) d[n] = s[n];  // overlapping with the destination above: copy backwards
    return destination;
}

size_t strlen(const char* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

int memcmp(const void* a, const void* b, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(a);
    const unsigned char* q = static_cast<const unsigned char*>(b);
    for (; n; --n, ++p, ++q)
        if (*p != *q) return *p < *q ? -1 : 1;
    return 0;
}

}
