/*
 * Imitates how the stub reads a spanned set, so tests can check that mksfx's layouts can be
 * consumed that way. walkSpannedSet moves a DiskReader cursor across the disk files. Signatures
 * and local headers go through readRecord, which repeats a short read whole on the next disk.
 * Names, extra fields, encryption headers and descriptors must stay on the current disk. entriesOf
 * supplies the reference entries from a plain ZIP, to be compared with the walk by name and stored
 * bytes.
 */
#include "spanned_walk.h"

#include <algorithm>
#include <cstring>

#include "sfx_reader.h"

namespace {

// disk_ indexes the current disk and pos_ is the offset within it. The vector is held by reference
// and must outlive the reader.
class DiskReader {
public:
    DiskReader(const std::vector<Bytes>& disks, size_t start) : disks_(disks), pos_(start) {}
    // Reads up to n bytes from the current disk's file, fewer at its end.
    size_t read(uint8_t* dst, size_t n) {
        const Bytes& d = disks_[disk_];
        // pos_ can exceed the disk size after a seek, and this check yields 0 instead of
        // underflowing.
        size_t got = pos_ >= d.size() ? 0 : std::min(n, d.size() - pos_);
        if (got) std::memcpy(dst, &d[pos_], got);
        pos_ += got;
        return got;
    }
    bool nextDisk() {
        // At the last disk this returns false and leaves the position unchanged.
        if (disk_ + 1 >= disks_.size()) return false;
        ++disk_;
        pos_ = 0;
        return true;
    }
    void seek(size_t n) { pos_ += n; }
    // Equality is allowed, because a seek may land exactly on the disk end.
    bool withinDisk() const { return pos_ <= disks_[disk_].size(); }
    const Bytes& disk() const { return disks_[disk_]; }
    size_t pos() const { return pos_; }

private:
    const std::vector<Bytes>& disks_;
    size_t disk_ = 0;
    size_t pos_;
};

// A record read that may be repeated whole on the next disk when it comes up short.
bool readRecord(DiskReader& r, uint8_t* dst, size_t n) {
    // Bytes read short on one disk are discarded, not joined. Example: 2 bytes left for a 4-byte
    // signature are skipped, and all 4 are read from offset 0 of the next disk.
    if (r.read(dst, n) == n) return true;
    return r.nextDisk() && r.read(dst, n) == n;
}

// p[3] is widened before shifting, so a high bit never lands in the sign bit of int.
uint32_t get32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24; }

}  // namespace

WalkResult walkSpannedSet(const std::vector<Bytes>& disks, size_t start) {
    WalkResult out;
    auto fail = [&out](const std::string& why) {
        out.failure = why;
        return out;
    };
    DiskReader r(disks, start);
    for (;;) {
        uint8_t sig[4];
        if (!readRecord(r, sig, 4)) return fail("signature read failed (read error 8)");
        uint32_t s = get32(sig);
        if (s == 0x02014B50) return out;  // the first central directory header ends the walk
        if (s == 0x08074B50 || s == 0x30304B50) continue;
        if (s == 0x06054B50) return fail("end record before any central directory header");
        if (s != 0x04034B50) {
            // Zero groups are counted as padding and skipped four bytes at a time; any other
            // unknown value fails.
            if (s != 0) return fail("junk other than zero padding");
            ++out.zeroGroups;
            continue;
        }
        uint8_t h[26];
        if (!readRecord(r, h, 26)) return fail("local header read failed (read error 3)");
        uint16_t flags = uint16_t(h[2] | h[3] << 8);
        // This is the compressed size at local-header offset 18, since h starts after the 4-byte
        // signature.
        uint32_t remaining = get32(h + 14);
        size_t nameLength = h[22] | h[23] << 8, extraLength = h[24] | h[25] << 8;
        WalkedEntry e;
        e.name.resize(nameLength);
        // A plain read with no retry, so a name split across disks fails.
        if (r.read(reinterpret_cast<uint8_t*>(&e.name[0]), nameLength) != nameLength)
            return fail("name cut by a disk end (read error 1)");
        r.seek(extraLength);
        if (!r.withinDisk()) return fail("extra field cut by a disk end");
        // Bit 0 marks encryption. The 12-byte header is kept in data and counted against the
        // compressed size.
        if (flags & 1) {
            uint8_t encryption[12];
            if (remaining < 12 || r.read(encryption, 12) != 12) return fail("encryption header cut (read error 14)");
            e.data.assign(encryption, encryption + 12);
            remaining -= 12;
        }
        while (remaining) {  // Refill
            // On a short block, the bytes already read are kept. The rest is not refetched; the
            // next iteration continues from offset 0 of the next disk. Example: 500 of 2048 left
            // gives 500 appended, then 1548 from disk 2.
            size_t want = std::min<uint32_t>(2048, remaining);
            uint8_t block[2048];
            size_t n = r.read(block, want);
            if (n != want) {
                if (!r.nextDisk()) return fail("data ran past the last disk");
                if (n == 0) n = r.read(block, want);
                if (n == 0) return fail("no data on the next disk");
            }
            e.data.insert(e.data.end(), block, block + n);
            remaining -= uint32_t(n);
        }
        // Bit 3 means a 16-byte descriptor with its signature follows. The seek passes over it
        // without changing disk.
        if (flags & 8) {  // the descriptor must lie on this disk, right here
            const Bytes& d = r.disk();
            if (r.pos() + 16 > d.size() || get32(&d[r.pos()]) != 0x08074B50)
                return fail("data descriptor not on the disk of the data's end: " + e.name);
            r.seek(16);
        }
        out.entries.push_back(std::move(e));
    }
}

std::vector<WalkedEntry> entriesOf(const Bytes& zip) {
    std::vector<WalkedEntry> out;
    for (const CentralEntry& c : readZipDirectory(zip)) {
        // The offset uses the local header's own name and extra lengths, which can differ from the
        // central directory's.
        size_t data = c.localOffset + 30 + le16(zip, c.localOffset + 26) + le16(zip, c.localOffset + 28);
        out.push_back({c.name, Bytes(zip.begin() + long(data), zip.begin() + long(data + c.compressedSize))});
    }
    return out;
}
