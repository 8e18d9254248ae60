// Byte and text helpers of a program without a C runtime.
#pragma once
#include <stdint.h>

void CopyBytes(void* destination, const void* source, uint32_t n);
// True when the n bytes are equal.
bool BytesEqual(const void* a, const void* b, uint32_t n);
void FillBytes(void* destination, uint8_t value, uint32_t n);

uint32_t TextLength(const char* text);
// Copies text into destination of capacity bytes (NUL included); cuts what does not fit.
void CopyText(char* destination, const char* text, uint32_t capacity);
// Appends text to the NUL-terminated destination of capacity bytes; false (and nothing
// appended) when the whole text would not fit.
bool AppendText(char* destination, const char* text, uint32_t capacity);
