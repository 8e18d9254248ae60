// ZIP64 as mksfx writes it: fields and records only where a value needs them, so that archives
// that fit the 32-bit fields keep their bytes; and archives of 65,536 entries through the binary,
// read back by unzip and 7z.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "builder/zip_input/zip_model.h"
#include "fake_stub.h"
#include "format/zip64_field.h"
#include "test_support.h"

namespace {

// 5 << 30 is 5,368,709,120, above 4,294,967,295, the largest value a 32-bit field holds.
const uint64_t kFiveGiB = uint64_t(5) << 30;

// Builds a deflated entry named big.bin with the given sizes; with descriptor set, flag bit 3 goes
// into both the local and the central flags.
ZipEntry entryOf(uint64_t compressed, uint64_t uncompressed, bool descriptor) {
    ZipEntry e;
    e.name = "big.bin";
    e.method = METHOD_DEFLATED;
    e.versionNeeded = e.localVersionNeeded = VERSION_DEFLATE;
    e.flags = e.localFlags = descriptor ? FLAG_DATA_DESCRIPTOR : 0;
    e.crc = 0x12345678;
    e.compressedSize = compressed;
    e.uncompressedSize = uncompressed;
    // A non-ZIP64 extra field; the tests check that it stays intact behind the ZIP64 field.
    e.localExtra = {0x55, 0x54, 1, 0, 7};   // another field, kept behind the ZIP64 one
    e.centralExtra = e.localExtra;
    return e;
}

// The ZIP64 values of a record's extra field for the fields that say 0xFFFFFFFF.
struct Wide {
    uint64_t uncompressed = 0, compressed = 0, offset = 0;
};
// Passes a pointer only for each flagged value, so TakeZip64Values fills exactly those fields of
// w; the tests assert that it returns true.
bool readWide(const Bytes& extra, bool u, bool c, bool o, Wide* w) {
    Zip64Wanted wanted = {u ? &w->uncompressed : nullptr, c ? &w->compressed : nullptr, o ? &w->offset : nullptr};
    return TakeZip64Values(extra.data(), uint32_t(extra.size()), wanted);
}

TEST(Zip64Records, LocalHeaderAndDescriptor) {
    struct Case {
        const char* what;
        uint64_t compressed, uncompressed;
        bool zip64;
    } cases[] = {
        {"small: the 32-bit fields as always", 1000, 5000, false},
        {"just below the mark", 0xFFFFFFFEu, 0xFFFFFFFEu, false},
        {"0xFFFFFFFF itself is the mark", 100, 0xFFFFFFFFu, true},
        {"exactly 4 GiB", 4 << 20, uint64_t(1) << 32, true},
        {"5 GiB of zeros deflated to 5 MB", 5 << 20, kFiveGiB, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipEntry e = entryOf(c.compressed, c.uncompressed, true);
        Bytes h = localRecordHead(e);
        uint16_t nameLength = get16(&h[LOCAL_NAME_LENGTH_AT]), extraLength = get16(&h[LOCAL_EXTRA_LENGTH_AT]);
        // The header must be exactly the fixed part plus name plus extra, so everything after the
        // name can be taken as the extra field.
        ASSERT_EQ(h.size(), LOCAL_HEADER_SIZE + nameLength + extraLength);
        Bytes extra(h.begin() + LOCAL_HEADER_SIZE + nameLength, h.end());
        Bytes descriptor = dataDescriptor(e);
        // The CRC sits at offset 4 in both descriptor layouts, after the 4-byte signature.
        EXPECT_EQ(get32(&descriptor[4]), e.crc);
        if (!c.zip64) {
            EXPECT_EQ(get32(&h[LOCAL_COMPRESSED_SIZE_AT]), c.compressed);
            EXPECT_EQ(get32(&h[LOCAL_UNCOMPRESSED_SIZE_AT]), c.uncompressed);
            EXPECT_EQ(get16(&h[LOCAL_VERSION_NEEDED_AT]), VERSION_DEFLATE);
            EXPECT_EQ(extra, e.localExtra) << "no ZIP64 field";
            ASSERT_EQ(descriptor.size(), DATA_DESCRIPTOR_SIZE);
            // In the 32-bit descriptor the sizes are at 8 and 12, 16 bytes in all.
            EXPECT_EQ(get32(&descriptor[8]), c.compressed);
            EXPECT_EQ(get32(&descriptor[12]), c.uncompressed);
            continue;
        }
        // Both sizes marked (a local header's ZIP64 field holds both), the field first.
        EXPECT_EQ(get32(&h[LOCAL_COMPRESSED_SIZE_AT]), ZIP64_MARK);
        EXPECT_EQ(get32(&h[LOCAL_UNCOMPRESSED_SIZE_AT]), ZIP64_MARK);
        EXPECT_EQ(get16(&h[LOCAL_VERSION_NEEDED_AT]), VERSION_ZIP64);
        Wide w;
        ASSERT_TRUE(readWide(extra, true, true, false, &w));
        EXPECT_EQ(w.uncompressed, c.uncompressed);
        EXPECT_EQ(w.compressed, c.compressed);
        // The original extra must form the tail of the field, which places the ZIP64 field in
        // front of it.
        EXPECT_TRUE(std::equal(e.localExtra.begin(), e.localExtra.end(), extra.end() - long(e.localExtra.size())));
        ASSERT_EQ(descriptor.size(), ZIP64_DATA_DESCRIPTOR_SIZE);
        // The ZIP64 descriptor widens both sizes to 8 bytes each, at offsets 8 and 16.
        EXPECT_EQ(get64(&descriptor[8]), c.compressed);
        EXPECT_EQ(get64(&descriptor[16]), c.uncompressed);
    }
}

// The central header marks only the fields that need it, and its ZIP64 field holds those, in order.
TEST(Zip64Records, CentralHeaderMarksOnlyWhatNeedsIt) {
    struct Case {
        uint64_t compressed, uncompressed, offset;
    } cases[] = {{10, 20, 30}, {5 << 20, kFiveGiB, 1000}, {kFiveGiB, kFiveGiB, 1000}, {10, 20, uint64_t(1) << 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.compressed) + " " + std::to_string(c.uncompressed) + " " + std::to_string(c.offset));
        ZipEntry e = entryOf(c.compressed, c.uncompressed, false);
        Bytes r = centralRecord(e, 0, c.offset);
        // Each value needs ZIP64 once it reaches the mark; a value of exactly 0xFFFFFFFF counts as
        // well.
        bool u = c.uncompressed >= ZIP64_MARK, k = c.compressed >= ZIP64_MARK, o = c.offset >= ZIP64_MARK;
        EXPECT_EQ(get32(&r[CENTRAL_UNCOMPRESSED_SIZE_AT]), u ? ZIP64_MARK : c.uncompressed);
        EXPECT_EQ(get32(&r[CENTRAL_COMPRESSED_SIZE_AT]), k ? ZIP64_MARK : c.compressed);
        EXPECT_EQ(get32(&r[CENTRAL_LOCAL_OFFSET_AT]), o ? ZIP64_MARK : c.offset);
        EXPECT_EQ(get16(&r[CENTRAL_VERSION_NEEDED_AT]), (u || k || o) ? VERSION_ZIP64 : VERSION_DEFLATE);
        uint16_t nameLength = get16(&r[CENTRAL_NAME_LENGTH_AT]), extraLength = get16(&r[CENTRAL_EXTRA_LENGTH_AT]);
        Bytes extra(r.begin() + CENTRAL_HEADER_SIZE + nameLength, r.begin() + CENTRAL_HEADER_SIZE + nameLength + extraLength);
        // The ZIP64 field is 4 header bytes plus 8 per marked value: 12 extra bytes for the
        // uncompressed-only case, 20 for both sizes, none for {10, 20, 30}.
        EXPECT_EQ(extra.size(), e.centralExtra.size() + ((u || k || o) ? 4 + 8 * (u + k + o) : 0));
        Wide w;
        ASSERT_TRUE(readWide(extra, u, k, o, &w));
        if (u) EXPECT_EQ(w.uncompressed, c.uncompressed);
        if (k) EXPECT_EQ(w.compressed, c.compressed);
        if (o) EXPECT_EQ(w.offset, c.offset);
    }
}

TEST(Zip64Records, EndRecordsFromTheEntryCountOn) {
    // 0xFFFE fits the 16-bit count; 0xFFFF already equals the mark and so needs ZIP64; 70000 does
    // not fit at all.
    for (uint64_t count : {uint64_t(0), uint64_t(0xFFFE), uint64_t(0xFFFF), uint64_t(70000)}) {
        SCOPED_TRACE(count);
        EndRecordFields f;
        f.entriesOnThisDisk = f.totalEntries = count;
        // 46 bytes per entry is the fixed central header size with an empty name and extra.
        f.directorySize = 46 * count;
        f.directoryOffset = 1234;
        // 999 is taken as the ZIP64 end record's position in the file, which the locator must
        // repeat (checked below).
        Bytes zip64 = zip64EndRecords(f, 999);
        Bytes end = endRecord(f, Bytes{'c'});
        // The classic end record saturates at 0xFFFF: for 70000 entries it holds 0xFFFF and the
        // real count lives in the ZIP64 record.
        EXPECT_EQ(get16(&end[END_TOTAL_ENTRIES_AT]), std::min<uint64_t>(count, 0xFFFF));
        EXPECT_EQ(get16(&end[END_ENTRIES_HERE_AT]), std::min<uint64_t>(count, 0xFFFF));
        if (count < 0xFFFF) {
            EXPECT_TRUE(zip64.empty());
            continue;
        }
        ASSERT_EQ(zip64.size(), ZIP64_END_RECORD_SIZE + ZIP64_LOCATOR_SIZE);
        EXPECT_EQ(get32(&zip64[0]), uint32_t(SIG_ZIP64_END_RECORD));
        // The size field excludes its own 8 bytes and the 4-byte signature.
        EXPECT_EQ(get64(&zip64[ZIP64_END_SIZE_AT]), ZIP64_END_RECORD_SIZE - 12u);
        EXPECT_EQ(get64(&zip64[ZIP64_END_TOTAL_ENTRIES_AT]), count);
        EXPECT_EQ(get64(&zip64[ZIP64_END_ENTRIES_HERE_AT]), count);
        EXPECT_EQ(get64(&zip64[ZIP64_END_DIRECTORY_SIZE_AT]), 46 * count);
        EXPECT_EQ(get64(&zip64[ZIP64_END_DIRECTORY_OFFSET_AT]), 1234u);
        const uint8_t* locator = &zip64[ZIP64_END_RECORD_SIZE];
        EXPECT_EQ(get32(locator), uint32_t(SIG_ZIP64_LOCATOR));
        EXPECT_EQ(get64(locator + ZIP64_LOCATOR_END_OFFSET_AT), 999u);
        // The locator gives the total number of disks as 1.
        EXPECT_EQ(get32(locator + ZIP64_LOCATOR_DISKS_AT), 1u);
    }
}

// 65,536 entries from Python's zipfile (which writes a ZIP64 end record for them) and 65,534
// (which it writes without): mksfx writes the ZIP64 end record and locator only for the first,
// and unzip and 7z read both self-extractors whole.
TEST(Zip64Archives, ManyEntriesGetAZip64EndRecordOnlyWhenNeeded) {
    // Needs python3 and unzip; 7z is checked only when it is installed.
    if (!haveTool("python3") || !haveTool("unzip")) GTEST_SKIP();
    // 65534 stays below 0xFFFF; 65536 goes above it.
    for (int count : {65534, 65536}) {
        SCOPED_TRACE(count);
        ScratchDir dir;
        writeFile(dir / "stub.exe", makeFakeStub());
        // The newlines inside the double quotes give python -c a multi-line program that writes
        // empty members named f00000, f00001, and so on.
        std::string make = "python3 -c \"import zipfile\nwith zipfile.ZipFile('in.zip', 'w') as z:\n"
                           "    for i in range(" + std::to_string(count) + "): z.writestr('f%05d' % i, b'')\"";
        ASSERT_EQ(run(make, dir.path()).status, 0);
        CommandResult r = runMksfx("in.zip -o out.exe --stub stub.exe", dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        Bytes out = readFile(dir / "out.exe");
        const Bytes zip64Signature = {'P', 'K', 6, 6};
        // Searches the whole self-extractor, stub included, for the signature of the ZIP64 end
        // record.
        auto at = std::search(out.begin(), out.end(), zip64Signature.begin(), zip64Signature.end());
        EXPECT_EQ(at != out.end(), count >= 0xFFFF);
        CommandResult unzip = run("unzip -qt out.exe", dir.path());
        EXPECT_EQ(unzip.status, 0) << unzip.out << unzip.err;
        EXPECT_NE(unzip.out.find("No errors"), std::string::npos) << unzip.out;
        if (haveTool("7z")) {
            // grep keeps only 7z's summary lines, where "Files: N" must equal the member count.
            CommandResult sevenZip = run("7z t -tzip out.exe | grep -E '^(Files|Everything)'", dir.path());
            EXPECT_NE(sevenZip.out.find("Files: " + std::to_string(count)), std::string::npos) << sevenZip.out;
        }
    }
}

}  // namespace
