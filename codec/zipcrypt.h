// Traditional PKWARE ZIP encryption: three 32-bit keys run over the password, then over every
// plain byte; a 12-byte encryption header whose last byte is the check byte. The stub decrypts
// with it (one ZipKeys for the current entry), mksfx encrypts and --check decrypts with it (one
// ZipKeys per entry, so that several entries are encrypted at once). Uses CrcTable (crc32.h),
// which must be built first.
#pragma once
#include <stdint.h>

// The encryption header in front of every encrypted entry's data.
enum { ENCRYPTION_HEADER_SIZE = 12 };

// The keys of one encrypted stream.
struct ZipKeys {
    uint32_t key0, key1, key2;
};

// Sets the initial keys and runs them over the password's bytes up to its NUL.
void ResetKeys(ZipKeys* keys, const char* password);
void AdvanceKeys(ZipKeys* keys, uint8_t plain);
uint8_t KeyStreamByte(const ZipKeys* keys);
// Decrypts n bytes in place: each b becomes b ^ KeyStreamByte(), then AdvanceKeys(plain).
void DecryptBytes(ZipKeys* keys, uint8_t* data, uint32_t n);
// Encrypts n bytes in place: the same stream, the keys advanced over the plain bytes.
void EncryptBytes(ZipKeys* keys, uint8_t* data, uint32_t n);

// The twelfth plain byte of an entry's encryption header. Format notes: it is the high byte of
// the entry's DOS modification time when a data descriptor follows the entry (the writer did not
// know the CRC when it wrote the header), else the high byte of the CRC. A wrong password that
// matches it (1 in 256) decrypts to damaged data, which the CRC comparison reports.
inline uint8_t EncryptionCheckByte(bool descriptorFollows, uint16_t dosTime, uint32_t crc32) {
    return descriptorFollows ? (uint8_t)(dosTime >> 8) : (uint8_t)(crc32 >> 24);
}

// Resets the keys from the password and decrypts the 12 header bytes (in place); true when the
// twelfth plain byte equals checkByte. The keys then stand ready for the entry's data.
bool VerifyEncryptionHeader(ZipKeys* keys, uint8_t* header, const char* password, uint8_t checkByte);
