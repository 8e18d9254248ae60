// Traditional PKWARE ZIP decryption: the key arithmetic and the header check. Where the header
// bytes come from and which check byte applies are the archive code's business.
#include "codec/zipcrypt.h"

#include "codec/crc32.h"

uint32_t Key0, Key1, Key2;

namespace {

const uint32_t INITIAL_KEY0 = 0x12345678;
const uint32_t INITIAL_KEY1 = 0x23456789;
const uint32_t INITIAL_KEY2 = 0x34567890;
const uint32_t KEY_MULTIPLIER = 134775813;  // 0x08088405

}  // namespace

void ResetKeys(const char* password) {
    Key0 = INITIAL_KEY0;
    Key1 = INITIAL_KEY1;
    Key2 = INITIAL_KEY2;
    for (const uint8_t* p = (const uint8_t*)password; *p != 0; p++) AdvanceKeys(*p);
}

void AdvanceKeys(uint8_t plain) {
    Key0 = CrcTable[(Key0 ^ plain) & 0xFF] ^ (Key0 >> 8);
    Key1 = (Key1 + (Key0 & 0xFF)) * KEY_MULTIPLIER + 1;
    Key2 = CrcTable[(Key2 ^ (Key1 >> 24)) & 0xFF] ^ (Key2 >> 8);
}

uint8_t KeyStreamByte() {
    uint32_t t = (Key2 & 0xFFFF) | 2;
    return (uint8_t)((t * (t ^ 1)) >> 8);
}

// The plain byte, not the cipher byte, feeds the keys. The keys live in locals for the loop:
// data may alias anything, so the compiler could not keep the globals in registers.
void DecryptBytes(uint8_t* data, uint32_t n) {
    uint32_t k0 = Key0, k1 = Key1, k2 = Key2;
    for (uint32_t i = 0; i < n; i++) {
        uint32_t t = (k2 & 0xFFFF) | 2;
        uint8_t plain = (uint8_t)(data[i] ^ ((t * (t ^ 1)) >> 8));
        data[i] = plain;
        k0 = CrcTable[(k0 ^ plain) & 0xFF] ^ (k0 >> 8);
        k1 = (k1 + (k0 & 0xFF)) * KEY_MULTIPLIER + 1;
        k2 = CrcTable[(k2 ^ (k1 >> 24)) & 0xFF] ^ (k2 >> 8);
    }
    Key0 = k0;
    Key1 = k1;
    Key2 = k2;
}

bool VerifyEncryptionHeader(uint8_t* header, const char* password, uint8_t checkByte) {
    ResetKeys(password);
    DecryptBytes(header, ENCRYPTION_HEADER_SIZE);
    return header[ENCRYPTION_HEADER_SIZE - 1] == checkByte;
}
