// The reference walk and entry contents of zip_oracle.h.
#include "tests/fuzz/extraction/zip_oracle.h"

#include <string.h>
#include <zlib.h>

#include <algorithm>

namespace oracle {

namespace {

const uint64_t LAST_REACHABLE = 0xFFFFFFFEull;

// Little-endian reads as ZIP stores its fields, each built from the narrower one: the bytes 50 4B
// 03 04 give 0x04034B50.
uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return (uint32_t)Get16(p) | (uint32_t)Get16(p + 2) << 16; }
uint64_t Get64(const uint8_t* p) { return (uint64_t)Get32(p) | (uint64_t)Get32(p + 4) << 32; }

// The sizes a local header marks with 0xFFFFFFFF, from the ZIP64 field (tag 1) of its extra
// field: uncompressed size first, then compressed size, 8 bytes each for the marked ones.
bool TakeZip64Sizes(const std::vector<uint8_t>& extra, Entry* e) {
    // Only a size equal to 0xFFFFFFFF is taken from the ZIP64 field; with neither marked, the
    // extra field is never looked at and zip64 stays false.
    bool wantU = e->uncompressedSize == 0xFFFFFFFF, wantC = e->compressedSize == 0xFFFFFFFF;
    if (!wantU && !wantC) return true;
    e->zip64 = true;
    // The extra field is a run of records, each a 2-byte tag, a 2-byte size and that many bytes; a
    // tail shorter than 4 bytes ends the scan.
    for (size_t at = 0; at + 4 <= extra.size();) {
        size_t size = Get16(&extra[at + 2]);
        // A record claiming more bytes than the extra field holds fails the whole lookup rather
        // than being skipped.
        if (at + 4 + size > extra.size()) return false;
        if (Get16(&extra[at]) == 1) {
            // With both sizes marked, 16 bytes are needed, uncompressed at p and compressed at
            // p+8; with only the compressed size marked, 8 bytes, read at p.
            size_t need = (wantU ? 8 : 0) + (wantC ? 8 : 0);
            if (size < need) return false;
            const uint8_t* p = &extra[at + 4];
            if (wantU) e->uncompressedSize = Get64(p), p += 8;
            if (wantC) e->compressedSize = Get64(p);
            return true;
        }
        at += 4 + size;
    }
    // Sizes were marked but no record with tag 1 was found.
    return false;
}

// Reads exactly n bytes at *at and moves past them; false when the file ends first.
bool Take(const standin::FileImage& file, uint64_t* at, void* out, size_t n) {
    // Reads ending past LAST_REACHABLE + 1 are refused like short reads, and *at moves only when
    // all n bytes arrived.
    if (*at + n > LAST_REACHABLE + 1 || file.Read(*at, out, n) != n) return false;
    *at += n;
    return true;
}

// Traditional PKWARE decryption: three keys updated by each plain byte.
struct Keys {
    // The fixed starting keys, before the password bytes are fed through Update.
    uint32_t k0 = 0x12345678, k1 = 0x23456789, k2 = 0x34567890;
    static uint32_t CrcByte(uint32_t crc, uint8_t b) {
        crc ^= b;
        // Bitwise reflected CRC-32 step: 0u - (crc & 1) is all ones only when the low bit is set,
        // so the polynomial is XORed in just then.
        for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        return crc;
    }
    void Update(uint8_t plain) {
        k0 = CrcByte(k0, plain);
        k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
        k2 = CrcByte(k2, (uint8_t)(k1 >> 24));
    }
    uint8_t Decrypt(uint8_t c) {
        // The keystream byte comes from k2 alone, but Update needs the plain byte, so bytes must
        // be decrypted strictly in order.
        uint32_t t = (k2 | 2) & 0xFFFF;
        uint8_t plain = c ^ (uint8_t)((t * (t ^ 1)) >> 8);
        Update(plain);
        return plain;
    }
};

}  // namespace

// Each pass reads one 4-byte signature at the current offset and handles that record; the loop
// leaves only through a return.
Walk WalkArchive(const standin::FileImage& file, uint64_t start) {
    Walk walk;
    uint64_t at = start;
    bool zip64End = false;
    for (;;) {
        uint8_t signature[4];
        if (!Take(file, &at, signature, 4)) {
            walk.failure = "the file ends before an end record";
            return walk;
        }
        uint32_t value = Get32(signature);
        if (value == 0x04034B50) {
            uint8_t h[26];
            if (!Take(file, &at, h, sizeof h)) {
                walk.failure = "a local header cut short";
                return walk;
            }
            Entry e;
            e.flags = Get16(h + 2);
            e.method = Get16(h + 4);
            e.dosTime = Get16(h + 6);
            e.crc = Get32(h + 10);
            e.compressedSize = Get32(h + 14);
            e.uncompressedSize = Get32(h + 18);
            uint16_t nameLength = Get16(h + 22), extraLength = Get16(h + 24);
            e.name.resize(nameLength);
            // Empty names are refused here, which keeps name.back() below valid.
            if (nameLength == 0 || !Take(file, &at, &e.name[0], nameLength)) {
                walk.failure = "an entry name empty or cut short";
                return walk;
            }
            e.folder = e.name.back() == '/' || e.name.back() == '\\';
            std::vector<uint8_t> extra(extraLength);
            // The extra field is read through a copy of the offset; at is moved past it by dataAt
            // = at + extraLength.
            uint64_t extraAt = at;
            if (extraLength != 0 && !Take(file, &extraAt, extra.data(), extraLength)) {
                walk.failure = "an extra field cut short";
                return walk;
            }
            if (!TakeZip64Sizes(extra, &e)) {
                walk.failure = "a size marked 0xFFFFFFFF without a ZIP64 field to give it";
                return walk;
            }
            // Only the first such folder is recorded.
            if (e.folder && e.compressedSize != 0 && e.uncompressedSize != 0 && walk.folderWithData.empty())
                walk.folderWithData = e.name;
            e.dataAt = at + extraLength;
            // With flag bit 3 the descriptor length is assumed: compressedSize 100, not ZIP64,
            // puts the next record at dataAt + 116.
            at = e.dataAt + e.compressedSize + ((e.flags & 8) ? (e.zip64 ? 24 : 16) : 0);
            if (at > LAST_REACHABLE) {
                walk.failure = "an entry's data runs past 4 GiB";
                return walk;
            }
            walk.entries.push_back(e);
        } else if (value == 0x02014B50) {
            uint8_t h[42];
            if (!Take(file, &at, h, sizeof h)) {
                walk.failure = "a central header cut short";
                return walk;
            }
            // Skips the name, extra field and comment whose lengths the central header gives;
            // their bytes are not read.
            at += (uint64_t)Get16(h + 24) + Get16(h + 26) + Get16(h + 28);
            walk.centralHeaders++;
        } else if (value == 0x06054B50) {
            uint8_t h[18];
            if (!Take(file, &at, h, sizeof h)) {
                walk.failure = "the end record cut short";
                return walk;
            }
            // After a ZIP64 end record, a 0xFFFF count keeps the ZIP64 value; any other count, or
            // no ZIP64 record, takes this record's value.
            if (Get16(h + 4) != 0xFFFF || !zip64End) walk.endEntriesOnDisk = Get16(h + 4);
            if (Get16(h + 6) != 0xFFFF || !zip64End) walk.endEntriesTotal = Get16(h + 6);
            return walk;
        } else if (value == 0x06064B50) {
            uint8_t h[52];
            // The first 8 bytes give the record's size after that field; 44 of those bytes are the
            // fixed part read here, so at += size - 44 skips any extensible data.
            if (!Take(file, &at, h, sizeof h) || Get64(h) < 44) {
                walk.failure = "the ZIP64 end record cut short";
                return walk;
            }
            zip64End = true;
            walk.endEntriesOnDisk = Get64(h + 20);
            walk.endEntriesTotal = Get64(h + 28);
            at += Get64(h) - 44;
        } else if (value == 0x07064B50) {
            // The ZIP64 locator's 16 bytes are skipped unread.
            at += 16;
        } else if (value != 0x30304B50) {
            walk.failure = "an unknown signature between records";
            return walk;
        }
    }
}

std::vector<uint8_t> EntryContent(const standin::FileImage& file, const Entry& entry, const char* password,
                                  size_t limit, bool* complete, bool* refused, std::string* why) {
    *complete = false;
    *refused = false;
    why->clear();
    // The data as far as the file holds it (a walk that reached an end record had it all),
    // and never more than a run's whole output budget could need.
    uint64_t available = file.Size() > entry.dataAt ? file.Size() - entry.dataAt : 0;
    // Capped at 2^28 bytes as well as by the entry size and what the file holds.
    std::vector<uint8_t> data((size_t)std::min<uint64_t>({entry.compressedSize, available, 1ull << 28}));
    // Shrinks to what Read returned.
    data.resize(file.Read(entry.dataAt, data.data(), data.size()));
    if (entry.flags & 1) {
        Keys keys;
        // A null password decrypts as the empty one.
        for (const char* p = password ? password : ""; *p != 0; p++) keys.Update((uint8_t)*p);
        for (uint8_t& b : data) b = keys.Decrypt(b);
        // The first 12 decrypted bytes are the encryption header, not content; fewer than 12
        // leaves nothing.
        data.erase(data.begin(), data.begin() + (long)std::min<size_t>(12, data.size()));
    }
    // Method 0 is stored; every other method goes to raw inflate.
    if (entry.method == 0) {
        *complete = true;
        if (data.size() > limit) data.resize(limit);
        return data;
    }
    std::vector<uint8_t> out(limit);
    z_stream z;
    memset(&z, 0, sizeof z);
    // Negative window bits select raw deflate, with no zlib header or trailer.
    inflateInit2(&z, -15);
    z.next_in = data.data();
    z.avail_in = (uInt)data.size();
    z.next_out = out.data();
    z.avail_out = (uInt)out.size();
    // One Z_FINISH call: if the output would pass limit, inflate stops there without Z_STREAM_END,
    // so *complete stays false.
    int result = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    if (z.msg != nullptr) *why = z.msg;
    inflateEnd(&z);
    *complete = result == Z_STREAM_END;
    *refused = result == Z_DATA_ERROR || result == Z_NEED_DICT || result == Z_MEM_ERROR;
    return out;
}

uint32_t Crc32(const std::vector<uint8_t>& bytes) {
    // zlib's CRC-32 started from 0; an empty vector gives 0.
    return (uint32_t)crc32(0L, bytes.data(), (uInt)bytes.size());
}

}  // namespace oracle
