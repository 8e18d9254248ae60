// Files up to kWholeFileLimit are read, deflated and encrypted in memory and appended to the
// spool in one piece; larger ones stream through a buffer straight into the spool, which they
// hold for themselves meanwhile. Both ways give the same bytes: zlib's output does not depend on
// how its input is divided. A streamed entry's encryption header can only be made once its CRC is
// known, so its 12 bytes are kept free at the front and the data is encrypted in place after.
#include "builder/packing/entry_packer.h"

#include <fstream>

#include "builder/common/build_error.h"
#include "builder/common/crc32.h"
#include "builder/packing/file_status.h"
#include "builder/packing/zip_cipher.h"
#include "codec/zipcrypt.h"

namespace {

const uint64_t kWholeFileLimit = 8u << 20;
const size_t kBlock = 1u << 20;

class SourceReader {
public:
    SourceReader(const SourceEntry& entry, std::atomic<uint64_t>& counter)
        : entry_(entry), counter_(counter), stream_(entry.path, std::ios::binary) {
        if (!stream_) refuse(displayPath(entry.path), "cannot open for reading");
    }
    // Reads up to length bytes; checks at the end that the file is exactly its listed size.
    size_t read(uint8_t* data, size_t length) {
        stream_.read(reinterpret_cast<char*>(data), std::streamsize(length));
        size_t n = size_t(stream_.gcount());
        if (stream_.bad()) refuse(displayPath(entry_.path), "read error");
        done_ += n;
        counter_ += n;
        if (n < length && done_ != entry_.size) changed();
        return n;
    }
    void expectEnd() {
        char extra;
        if (done_ != entry_.size || stream_.read(&extra, 1).gcount() != 0) changed();
    }

private:
    [[noreturn]] void changed() {
        refuse(displayPath(entry_.path), "the file changed while mksfx read it (" + std::to_string(entry_.size) +
                                             " bytes when listed)");
    }
    const SourceEntry& entry_;
    std::atomic<uint64_t>& counter_;
    std::ifstream stream_;
    uint64_t done_ = 0;
};

PackResult packInMemory(const SourceEntry& entry, Deflater& deflater, PackContext& c) {
    Bytes raw(size_t(entry.size));
    SourceReader reader(entry, c.bytesRead);
    reader.read(raw.data(), raw.size());
    reader.expectEnd();
    PackResult r;
    r.crc = crc32Update(0, raw.data(), raw.size());
    deflater.reset();
    Bytes data = deflateBytes(deflater, raw.data(), raw.size());
    r.method = METHOD_DEFLATED;
    if (data.size() >= raw.size()) {
        data.swap(raw);
        r.method = METHOD_STORED;
    }
    if (c.password) {
        ZipCipher cipher(*c.password);
        Bytes header = encryptionHeader(cipher, r.crc);
        cipher.encrypt(data.data(), data.size());
        data.insert(data.begin(), header.begin(), header.end());
    }
    r.compressedSize = data.size();
    r.dataOffset = c.spool.append(data);
    return r;
}

PackResult packStreaming(const SourceEntry& entry, Deflater& deflater, PackContext& c) {
    SpoolFile::Stream out(c.spool);
    const size_t headerRoom = c.password ? ENCRYPTION_HEADER_SIZE : 0;
    Bytes block(kBlock);
    auto sink = [&out](const uint8_t* p, size_t n) { out.write(p, n); };
    auto writeHeaderRoom = [&] {
        Bytes zeros(headerRoom, 0);
        out.write(zeros.data(), zeros.size());
    };

    PackResult r;
    r.method = METHOD_DEFLATED;
    writeHeaderRoom();
    deflater.reset();
    {
        SourceReader reader(entry, c.bytesRead);
        uint64_t left = entry.size;
        while (left > 0) {
            size_t n = reader.read(block.data(), size_t(std::min<uint64_t>(left, kBlock)));
            left -= n;
            r.crc = crc32Update(r.crc, block.data(), n);
            deflater.feed(block.data(), n, left == 0, sink);
        }
        reader.expectEnd();
    }
    if (out.written() - headerRoom >= entry.size) {  // stored after all: read the file once more
        out.restart();
        writeHeaderRoom();
        std::atomic<uint64_t> uncounted{0};
        SourceReader again(entry, uncounted);
        uint32_t crc = 0;
        for (uint64_t left = entry.size; left > 0;) {
            size_t n = again.read(block.data(), size_t(std::min<uint64_t>(left, kBlock)));
            crc = crc32Update(crc, block.data(), n);
            out.write(block.data(), n);
            left -= n;
        }
        again.expectEnd();
        if (crc != r.crc) refuse(displayPath(entry.path), "the file changed while mksfx read it");
        r.method = METHOD_STORED;
    }
    if (c.password) {
        ZipCipher cipher(*c.password);
        Bytes header = encryptionHeader(cipher, r.crc);
        out.rewrite(out.start(), header.data(), header.size());
        for (uint64_t at = out.start() + headerRoom; at < out.start() + out.written();) {
            size_t n = size_t(std::min<uint64_t>(kBlock, out.start() + out.written() - at));
            out.readBack(at, block.data(), n);
            cipher.encrypt(block.data(), n);
            out.rewrite(at, block.data(), n);
            at += n;
        }
    }
    r.compressedSize = out.written();
    r.dataOffset = out.start();
    out.commit();
    return r;
}

}  // namespace

PackResult packFile(const SourceEntry& entry, Deflater& deflater, PackContext& context) {
    return entry.size <= kWholeFileLimit ? packInMemory(entry, deflater, context) : packStreaming(entry, deflater, context);
}
