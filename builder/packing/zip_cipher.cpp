#include "builder/packing/zip_cipher.h"

#include "builder/common/crc32.h"
#include "builder/packing/random_bytes.h"
#include "builder/run/secret_text.h"
#include "codec/crc32.h"

namespace {

uint32_t crcStep(uint32_t crc, uint8_t b) { return CrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8); }

}  // namespace

ZipCipher::ZipCipher(const std::string& password) : key0_(0x12345678), key1_(0x23456789), key2_(0x34567890) {
    ensureCrcTable();
    for (char c : password) advance(static_cast<uint8_t>(c));
}

ZipCipher::~ZipCipher() {
    wipeMemory(&key0_, sizeof key0_);
    wipeMemory(&key1_, sizeof key1_);
    wipeMemory(&key2_, sizeof key2_);
}

void ZipCipher::advance(uint8_t plain) {
    key0_ = crcStep(key0_, plain);
    key1_ = (key1_ + (key0_ & 0xFF)) * 134775813u + 1;
    key2_ = crcStep(key2_, uint8_t(key1_ >> 24));
}

uint8_t ZipCipher::streamByte() const {
    uint32_t t = (key2_ | 2) & 0xFFFF;
    return uint8_t((t * (t ^ 1)) >> 8);
}

void ZipCipher::encrypt(uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        uint8_t plain = data[i];
        data[i] = plain ^ streamByte();
        advance(plain);
    }
}

void ZipCipher::decrypt(uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        data[i] ^= streamByte();
        advance(data[i]);
    }
}

Bytes encryptionHeader(ZipCipher& cipher, uint32_t crc) {
    Bytes header = randomBytes(12);
    header[11] = uint8_t(crc >> 24);
    cipher.encrypt(header.data(), header.size());
    return header;
}
