// Traditional PKWARE ZIP encryption: the key arithmetic and the header check. Where the header
// bytes come from and which check byte applies are the caller's business.
#include "codec/zipcrypt.h"

#include "codec/crc32.h"

namespace {

const uint32_t INITIAL_KEY0 = 0x12345678;
const uint32_t INITIAL_KEY1 = 0x23456789;
const uint32_t INITIAL_KEY2 = 0x34567890;
const uint32_t KEY_MULTIPLIER = 134775813;  // 0x08088405

// The key update and the stream byte, written once; inlined into the loops below, which keep
// the keys in locals (data may alias anything, so the compiler could not keep them in registers
// through the struct).
inline __attribute__((always_inline)) void Step(uint32_t& k0, uint32_t& k1, uint32_t& k2, uint8_t plain) {
    k0 = CrcTable[(k0 ^ plain) & 0xFF] ^ (k0 >> 8);
    k1 = (k1 + (k0 & 0xFF)) * KEY_MULTIPLIER + 1;
    k2 = CrcTable[(k2 ^ (k1 >> 24)) & 0xFF] ^ (k2 >> 8);
}

inline __attribute__((always_inline)) uint8_t Stream(uint32_t k2) {
    uint32_t t = (k2 & 0xFFFF) | 2;
    return (uint8_t)((t * (t ^ 1)) >> 8);
}

}  // namespace

void ResetKeys(ZipKeys* keys, const char* password) {
    keys->key0 = INITIAL_KEY0;
    keys->key1 = INITIAL_KEY1;
    keys->key2 = INITIAL_KEY2;
    for (const uint8_t* p = (const uint8_t*)password; *p != 0; p++) AdvanceKeys(keys, *p);
}

void AdvanceKeys(ZipKeys* keys, uint8_t plain) { Step(keys->key0, keys->key1, keys->key2, plain); }

uint8_t KeyStreamByte(const ZipKeys* keys) { return Stream(keys->key2); }

// The plain byte, not the cipher byte, feeds the keys.
void DecryptBytes(ZipKeys* keys, uint8_t* data, uint32_t n) {
    uint32_t k0 = keys->key0, k1 = keys->key1, k2 = keys->key2;
    for (uint32_t i = 0; i < n; i++) {
        uint8_t plain = (uint8_t)(data[i] ^ Stream(k2));
        data[i] = plain;
        Step(k0, k1, k2, plain);
    }
    keys->key0 = k0;
    keys->key1 = k1;
    keys->key2 = k2;
}

void EncryptBytes(ZipKeys* keys, uint8_t* data, uint32_t n) {
    uint32_t k0 = keys->key0, k1 = keys->key1, k2 = keys->key2;
    for (uint32_t i = 0; i < n; i++) {
        uint8_t plain = data[i];
        data[i] = (uint8_t)(plain ^ Stream(k2));
        Step(k0, k1, k2, plain);
    }
    keys->key0 = k0;
    keys->key1 = k1;
    keys->key2 = k2;
}

bool VerifyEncryptionHeader(ZipKeys* keys, uint8_t* header, const char* password, uint8_t checkByte) {
    ResetKeys(keys, password);
    DecryptBytes(keys, header, ENCRYPTION_HEADER_SIZE);
    return header[ENCRYPTION_HEADER_SIZE - 1] == checkByte;
}
