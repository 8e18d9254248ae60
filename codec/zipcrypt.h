// Traditional PKWARE ZIP decryption: three 32-bit keys, a 12-byte encryption header, one
// check byte. Uses CrcTable (crc32.h), which must be built first.
#pragma once
#include <stdint.h>

// The encryption header in front of every encrypted entry's data.
enum { ENCRYPTION_HEADER_SIZE = 12 };

extern uint32_t Key0, Key1, Key2;

// Sets the initial keys and runs them over the password's bytes up to its NUL.
void ResetKeys(const char* password);
void AdvanceKeys(uint8_t plain);
uint8_t KeyStreamByte();
// Decrypts n bytes in place: each b becomes b ^ KeyStreamByte(), then AdvanceKeys(plain).
void DecryptBytes(uint8_t* data, uint32_t n);
// Resets the keys from the password and decrypts the 12 header bytes (in place); true when the
// twelfth plain byte equals checkByte.
bool VerifyEncryptionHeader(uint8_t* header, const char* password, uint8_t checkByte);
