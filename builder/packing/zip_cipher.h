// Traditional PKWARE ZIP encryption, the method the stub decrypts (codec/zipcrypt.h): three
// 32-bit keys run over the password, then over every plain byte. Its own keys per object, so
// that entries are encrypted on several threads at once; the codec's CrcTable drives the keys.
//
// It is weak: a known 12 bytes of plain text give the keys away. mksfx warns when it is used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "builder/common/byte_order.h"

class ZipCipher {
public:
    explicit ZipCipher(const std::string& password);
    ~ZipCipher();  // wipes the keys
    ZipCipher(const ZipCipher&) = delete;
    ZipCipher& operator=(const ZipCipher&) = delete;

    // Encrypts in place; the keys move on over the plain bytes.
    void encrypt(uint8_t* data, size_t length);
    // Decrypts in place (--check reads encrypted entries with it).
    void decrypt(uint8_t* data, size_t length);

private:
    void advance(uint8_t plain);
    uint8_t streamByte() const;
    uint32_t key0_, key1_, key2_;
};

// The 12-byte encryption header of an entry, encrypted: eleven random bytes and the check byte
// (the high byte of the entry's CRC, since mksfx writes no data descriptors). The cipher then
// stands ready for the entry's data.
Bytes encryptionHeader(ZipCipher& cipher, uint32_t crc);
