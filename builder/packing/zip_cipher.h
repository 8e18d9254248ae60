// Traditional PKWARE ZIP encryption for mksfx: the codec's keys and stream (codec/zipcrypt.h),
// the ones the stub decrypts with, in an object of their own per entry so that entries are
// encrypted on several threads at once.
//
// It is weak: a known 12 bytes of plain text give the keys away. mksfx warns when it is used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "builder/common/byte_order.h"
#include "codec/zipcrypt.h"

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
    ZipKeys keys_;
};

// The 12-byte encryption header of a packed entry, encrypted: eleven random bytes and the check
// byte, EncryptionCheckByte without a data descriptor (a packed file's CRC is known before its
// header is written; descriptors are written only for the entries of a ZIP input, which keep
// their own encryption headers). The cipher then stands ready for the entry's data.
Bytes encryptionHeader(ZipCipher& cipher, uint32_t crc);
