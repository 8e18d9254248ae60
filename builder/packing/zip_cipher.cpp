/*
 * Keeps one entry's ZIP keys, set from the password once and moved on by every byte that encrypt
 * or decrypt handles, so each object serves a single stream and must see its bytes in stream
 * order; encryptionHeader makes the first 12 of them.
 */
#include "builder/packing/zip_cipher.h"

#include <algorithm>

#include "builder/common/crc32.h"
#include "builder/packing/random_bytes.h"
#include "builder/common/secret_text.h"

namespace {

// The codec counts in 32 bits; larger buffers go through in pieces.
const size_t kLargestPiece = 0x40000000;

}  // namespace

ZipCipher::ZipCipher(const std::string& password) {
    ensureCrcTable();
    keys_ = ZipKeys{};
    ResetKeys(&keys_, "");
    for (char c : password) AdvanceKeys(&keys_, static_cast<uint8_t>(c));
}

ZipCipher::~ZipCipher() { wipeMemory(&keys_, sizeof keys_); }

void ZipCipher::encrypt(uint8_t* data, size_t length) {
    // A 3 GiB buffer goes through as three calls of 1 GiB each; a zero length makes no call.
    for (size_t done = 0; done < length; done += kLargestPiece)
        EncryptBytes(&keys_, data + done, uint32_t(std::min(length - done, kLargestPiece)));
}

void ZipCipher::decrypt(uint8_t* data, size_t length) {
    for (size_t done = 0; done < length; done += kLargestPiece)
        DecryptBytes(&keys_, data + done, uint32_t(std::min(length - done, kLargestPiece)));
}

Bytes encryptionHeader(ZipCipher& cipher, uint32_t crc) {
    Bytes header = randomBytes(ENCRYPTION_HEADER_SIZE);
    header[ENCRYPTION_HEADER_SIZE - 1] = EncryptionCheckByte(false, 0, crc);
    cipher.encrypt(header.data(), header.size());
    return header;
}
