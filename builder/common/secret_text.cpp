/*
 * Zeroes length bytes through a volatile pointer, one store per byte.
 */
#include "builder/common/secret_text.h"

void wipeMemory(void* data, size_t length) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (length--) *p++ = 0;
}
