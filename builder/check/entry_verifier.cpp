// The program side of the codec's contracts (codec/inflate.h, codec/codec_hooks.h) for mksfx: the
// ByteSource reads the entry's data from the file in 2048-byte blocks, decrypting them when the
// entry is encrypted; the OutputSink only counts and takes the CRC, since --check writes nothing.
#include "builder/check/entry_verifier.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "builder/common/crc32.h"
#include "builder/packing/zip_cipher.h"
#include "codec/codec_hooks.h"
#include "codec/inflate.h"
#include "codec/zipcrypt.h"

namespace {

// The one entry being decoded (the codec's state is global, so there is one at a time).
struct CurrentEntry {
    const InputFile* file = nullptr;
    uint64_t next = 0;   // file offset of the next data byte
    uint64_t left = 0;   // data bytes not yet handed to the decoder
    ZipCipher* cipher = nullptr;
    uint32_t crc = 0;
    uint64_t produced = 0;
    uint8_t input[OUTPUT_BLOCK_SIZE];
    uint8_t output[OUTPUT_BLOCK_SIZE];
};
CurrentEntry Current;

void takeOutput(const uint8_t* data, uint32_t count) {
    Current.crc = crc32Update(Current.crc, data, count);
    Current.produced += count;
}

std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", v);
    return text;
}

}  // namespace

unsigned Refill() {
    if (Current.left == 0) {
        InputCount = 0;
        return 0;
    }
    uint32_t n = uint32_t(std::min<uint64_t>(Current.left, sizeof Current.input));
    Current.file->copyAt(Current.next, n, Current.input, "entry data");
    if (Current.cipher) Current.cipher->decrypt(Current.input, n);
    Current.next += n;
    Current.left -= n;
    InputCursor = Current.input;
    InputCount = int32_t(n) - 1;
    return n;
}

void FlushOutput() {
    takeOutput(OutputBuffer, OutputCount);
    OutputCursor = OutputBuffer;
    OutputCount = 0;
}

void* CodecAllocZeroed(uint32_t size) { return std::calloc(1, size); }
void CodecFree(void* block) { std::free(block); }
void CodecOutOfMemory() { throw std::bad_alloc(); }

EntryVerdict verifyEntry(const InputFile& file, const ZipEntry& e, const std::string* password) {
    EntryVerdict verdict;
    if (e.encrypted() && !password) {
        verdict.detail = "encrypted; not checked (give --password or --password-file)";
        return verdict;
    }
    verdict.checked = true;
    if (!Window) Window = static_cast<uint8_t*>(CodecAllocZeroed(WINDOW_ALLOC));
    Current = CurrentEntry();
    Current.file = &file;
    Current.next = e.dataOffset;
    Current.left = e.compressedSize;
    std::unique_ptr<ZipCipher> cipher;
    if (e.encrypted()) {
        cipher = std::make_unique<ZipCipher>(*password);
        uint8_t header[ENCRYPTION_HEADER_SIZE];
        file.copyAt(e.dataOffset, sizeof header, header, "an encryption header");
        cipher->decrypt(header, sizeof header);
        uint8_t check = EncryptionCheckByte(e.hasDescriptor(), e.localModTime, e.crc);
        if (header[ENCRYPTION_HEADER_SIZE - 1] != check) {
            verdict.detail = "the password does not fit (its check byte differs)";
            return verdict;
        }
        Current.next += sizeof header;
        Current.left -= sizeof header;
        Current.cipher = cipher.get();
    }
    InputCount = 0;
    OutputBuffer = OutputCursor = Current.output;
    OutputCount = 0;
    MemoryMode = 0;
    int result = INFLATE_OK;
    if (e.method == METHOD_STORED) {
        for (unsigned n; (n = Refill()) != 0;) takeOutput(Current.input, n);
    } else {
        result = InflateStream();
        takeOutput(OutputBuffer, OutputCount);
    }
    if (result != INFLATE_OK)
        verdict.detail = result == INFLATE_BAD_DATA ? "damaged Deflate data" : "the Deflate stream is cut short or invalid";
    else if (Current.produced != e.uncompressedSize)
        verdict.detail = std::to_string(Current.produced) + " bytes instead of " + std::to_string(e.uncompressedSize);
    else if (Current.crc != e.crc)
        verdict.detail = "CRC " + hex(Current.crc) + " instead of " + hex(e.crc);
    else
        verdict.holds = true;
    return verdict;
}
