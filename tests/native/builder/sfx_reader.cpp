/*
 * Parses a built self-extractor and ZIP archives straight from their bytes, using fixed
 * little-endian offsets. It reads the header record found by its magic, the PE headers and section
 * table, the NUL-separated configuration block between configOffset and archiveOffset, and ZIP end
 * and central directory records. readZipDirectory finds the end record and passes its directory
 * size and entry count to readCentralDirectory. crcWithFieldZeroed hashes a copy, so the caller's
 * bytes stay untouched. A missing magic, a missing signature or an unterminated configuration
 * block raises std::runtime_error.
 */
#include "sfx_reader.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

HeaderView readHeaderRecord(const Bytes& f) {
    const char magic[8] = {'Q', 'K', 'T', 1, 's', 'f', 'x', 2};
    // The bound i + 60 <= size keeps the whole 60-byte record inside the file, so every field
    // read, up to the le16 at +58, stays in range. The first match is returned, so an earlier copy
    // of the magic inside the stub would be taken instead.
    for (size_t i = 0; i + 60 <= f.size(); ++i) {
        if (std::memcmp(&f[i], magic, 8) != 0) continue;
        HeaderView h;
        h.at = i;
        h.stubCrc = le32(f, i + 8);
        h.archiveOffset = le32(f, i + 12);
        h.configOffset = le32(f, i + 16);
        h.endRecordOffset = le32(f, i + 20);
        h.totalUncompressed = le32(f, i + 24);
        h.flags = le32(f, i + 28);
        h.reserved32 = le32(f, i + 32);
        h.reserved36 = le32(f, i + 36);
        h.reserved40 = le16(f, i + 40);
        h.completeMarker = le16(f, i + 42);
        h.reserved44 = le32(f, i + 44);
        h.reserved48 = le32(f, i + 48);
        h.reserved52 = le16(f, i + 52);
        h.entryPoint = le32(f, i + 54);
        h.reserved58 = le16(f, i + 58);
        return h;
    }
    throw std::runtime_error("no header record");
}

PeView readPeView(const Bytes& f) {
    PeView pe;
    // Offset 60 of the DOS header holds e_lfanew, the offset of the PE signature. The optional
    // header starts 24 bytes past it: the 4-byte signature plus the 20-byte COFF header.
    pe.peOffset = le32(f, 60);
    size_t opt = pe.peOffset + 24;
    unsigned count = le16(f, pe.peOffset + 6);
    pe.entryPoint = le32(f, opt + 16);
    pe.sectionAlignment = le32(f, opt + 32);
    pe.sizeOfImage = le32(f, opt + 56);
    pe.checkSum = le32(f, opt + 64);
    // The section table follows the optional header, whose size is read from the COFF field at +20
    // rather than assumed.
    size_t table = opt + le16(f, pe.peOffset + 20);
    for (unsigned i = 0; i < count; ++i) {
        // Section headers are 40 bytes each, and the name keeps all 8 raw bytes, NUL padding
        // included.
        size_t h = table + 40 * i;
        SectionView s;
        s.name.assign(f.begin() + long(h), f.begin() + long(h + 8));
        s.virtualSize = le32(f, h + 8);
        s.virtualAddress = le32(f, h + 12);
        s.rawSize = le32(f, h + 16);
        s.rawPointer = le32(f, h + 20);
        s.characteristics = le32(f, h + 36);
        pe.sections.push_back(s);
    }
    return pe;
}

std::vector<std::string> configStrings(const Bytes& f, const HeaderView& h) {
    // The vector starts with one empty string so the first byte has somewhere to go, and each NUL
    // opens a new string. Example: 'a',0,0 builds {"a","",""}, and dropping the trailing empty one
    // leaves {"a",""}.
    std::vector<std::string> out(1);
    for (size_t i = h.configOffset; i < h.archiveOffset; ++i) {
        // at() bounds-checks, so a range running past the file end throws std::out_of_range.
        if (f.at(i) == 0)
            out.emplace_back();
        else
            out.back() += char(f[i]);
    }
    // A nonempty last string means the final byte was not NUL. An empty range passes and yields no
    // strings.
    if (!out.back().empty()) throw std::runtime_error("configuration block does not end in a NUL");
    out.pop_back();
    return out;
}

uint32_t crcWithFieldZeroed(const Bytes& f, size_t from, size_t to, size_t recordAt) {
    Bytes copy(f.begin(), f.begin() + long(to));
    // Offset 8 of the header record is stubCrc, so the stored CRC never feeds into its own value;
    // recordAt + 12 must not exceed to.
    std::memset(&copy[recordAt + 8], 0, 4);
    return uint32_t(crc32(0L, copy.data() + from, uInt(to - from)));
}

EndView readEnd(const Bytes& b, size_t at) {
    if (le32(b, at) != 0x06054B50) throw std::runtime_error("no end record at " + std::to_string(at));
    EndView e;
    e.thisDisk = le16(b, at + 4);
    e.directoryDisk = le16(b, at + 6);
    e.entriesHere = le16(b, at + 8);
    e.totalEntries = le16(b, at + 10);
    e.directorySize = le32(b, at + 12);
    e.directoryOffset = le32(b, at + 16);
    e.commentLength = le16(b, at + 20);
    return e;
}

std::vector<CentralEntry> readCentralDirectory(const Bytes& b, size_t at, unsigned count) {
    std::vector<CentralEntry> out;
    for (unsigned i = 0; i < count; ++i) {
        if (le32(b, at) != 0x02014B50) throw std::runtime_error("no central header at " + std::to_string(at));
        CentralEntry c;
        c.versionNeeded = le16(b, at + 6);
        c.flags = le16(b, at + 8);
        c.method = le16(b, at + 10);
        c.modTime = le16(b, at + 12);
        c.modDate = le16(b, at + 14);
        c.crc = le32(b, at + 16);
        c.compressedSize = le32(b, at + 20);
        c.uncompressedSize = le32(b, at + 24);
        // n, x and k are the name, extra and comment lengths. Only the name is kept, but all three
        // set the stride to the next record.
        size_t n = le16(b, at + 28), x = le16(b, at + 30), k = le16(b, at + 32);
        c.disk = le16(b, at + 34);
        c.externalAttributes = le32(b, at + 38);
        c.localOffset = le32(b, at + 42);
        c.name.assign(b.begin() + long(at + 46), b.begin() + long(at + 46 + n));
        out.push_back(c);
        at += 46 + n + x + k;
    }
    return out;
}

std::vector<CentralEntry> readZipDirectory(const Bytes& zip, EndView* endOut) {
    // The scan runs backward from size - 22 down to 0, because a comment may follow the end
    // record. The last signature match in the file wins.
    for (size_t p = zip.size() - 22 + 1; p-- > 0;) {
        if (le32(zip, p) != 0x06054B50) continue;
        EndView end = readEnd(zip, p);
        if (endOut) *endOut = end;
        // A ZIP64 end record and its locator (56 + 20 bytes) stand between the directory and the
        // end record in the archives of tools that wrote them.
        size_t directoryEnd = p >= 76 && le32(zip, p - 20) == 0x07064B50 ? p - 76 : p;
        // The directory start is derived from where the directory ends, not from directoryOffset,
        // so bytes placed before the archive do not matter. Example: end record at 1000, no ZIP64
        // records, directorySize 200 gives a start of 800.
        return readCentralDirectory(zip, directoryEnd - end.directorySize, end.totalEntries);
    }
    throw std::runtime_error("no end record");
}

// 248 is 24 plus the 224-byte PE32 optional header. Unlike readPeView, this does not read the
// optional header's size field.
size_t sectionTableAt(const Bytes& file) { return le32(file, 60) + 248; }
