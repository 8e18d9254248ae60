// Traditional encryption against real tools: archives made by Info-ZIP zip -e (encrypted entries
// with a data descriptor, check byte the high byte of the time) and 7z -mem=ZipCrypto (without
// one, check byte the high byte of the CRC) pass the header check and decrypt to the file; what
// EncryptBytes writes, unzip reads. The archives are made in the test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "codec/crc32.h"
#include "codec/inflate.h"
#include "codec/zipcrypt.h"
#include "codec_harness.h"

namespace {

// Info-ZIP takes the password's bytes as they are; 7z converts through the locale, so it gets
// an ASCII one.
const char* const Password = "Secret pass\xE9";
const char* const AsciiPassword = "Secret pass 7";

uint16_t Le16(const Bytes& b, size_t at) {
    return (uint16_t)(b[at] | b[at + 1] << 8);
}

uint32_t Le32(const Bytes& b, size_t at) {
    return (uint32_t)Le16(b, at) | (uint32_t)Le16(b, at + 2) << 16;
}

// What the test needs of the first local header of an archive.
struct LocalEntry {
    uint16_t flags, method, time;
    uint32_t crc;
    Bytes data;  // the entry's data: 12-byte encryption header, then the compressed bytes
};

LocalEntry FirstEntry(const Bytes& zip) {
    EXPECT_GE(zip.size(), 30u);
    EXPECT_EQ(Le32(zip, 0), 0x04034B50u);
    LocalEntry e;
    e.flags = Le16(zip, 6);
    e.method = Le16(zip, 8);
    e.time = Le16(zip, 10);
    e.crc = Le32(zip, 14);
    uint32_t size = Le32(zip, 18);
    size_t start = 30 + Le16(zip, 26) + Le16(zip, 28);
    if (e.flags & 8) {  // sizes in the data descriptor: take them from the central directory
        size_t cd = zip.size() - 22;
        while (Le32(zip, cd) != 0x06054B50u) cd--;
        size_t central = Le32(zip, cd + 16);
        e.crc = Le32(zip, central + 16);
        size = Le32(zip, central + 20);
    }
    e.data.assign(zip.begin() + (long)start, zip.begin() + (long)(start + size));
    return e;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string TempDir() {
    char pattern[] = "/tmp/zipcrypt_test_XXXXXX";
    const char* d = mkdtemp(pattern);
    if (!d) throw std::runtime_error("mkdtemp");
    return d;
}

Bytes Content() {
    std::string s;
    for (int k = 0; k < 400; k++) s += "line " + std::to_string(k * k) + " of the encrypted test file\n";
    return TextOf(s);
}

// The plain content of an entry whose header verified: decrypt the rest, then store or inflate.
Bytes Plain(ZipKeys& keys, LocalEntry& e) {
    DecryptBytes(&keys, e.data.data() + 12, (uint32_t)e.data.size() - 12);
    Bytes body(e.data.begin() + 12, e.data.end());
    if (e.method == 0) return body;
    Bytes out;
    EXPECT_EQ(InflateInMemory(body, &out, 1 << 20), INFLATE_OK);
    return out;
}

class ZipCrypt : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildCrcTable(); }
};

TEST_F(ZipCrypt, InfoZipArchivesDecryptWithTheRightPassword) {
    const std::string dir = TempDir();
    const Bytes content = Content();
    std::ofstream(dir + "/plain.txt", std::ios::binary).write((const char*)content.data(), (long)content.size());
    const std::string cd = "cd " + dir + " && ";
    const std::string pw = std::string("'") + Password + "'";
    const std::string ascii = std::string("'") + AsciiPassword + "'";
    struct Made {
        const char* what;
        std::string command;
        const char* archive;
        const char* password;
        bool descriptor;
    } made[] = {
        {"zip, deflated", cd + "zip -q -e -P " + pw + " a.zip plain.txt", "a.zip", Password, true},
        {"zip, stored", cd + "zip -q -0 -e -P " + pw + " b.zip plain.txt", "b.zip", Password, true},
        {"zip, from a pipe", cd + "cat plain.txt | zip -q -e -P " + pw + " c.zip -", "c.zip", Password, true},
        {"7z, deflated", cd + "7z a -bd -tzip -mem=ZipCrypto -p" + ascii + " d.zip plain.txt >/dev/null", "d.zip",
         AsciiPassword, false},
        {"7z, stored", cd + "7z a -bd -tzip -mx0 -mem=ZipCrypto -p" + ascii + " e.zip plain.txt >/dev/null", "e.zip",
         AsciiPassword, false},
    };
    for (const Made& m : made) {
        SCOPED_TRACE(m.what);
        ASSERT_EQ(system(m.command.c_str()), 0);
        LocalEntry e = FirstEntry(ReadFile(dir + "/" + m.archive));
        ASSERT_EQ(e.flags & 1, 1) << "entry not encrypted";
        ASSERT_EQ((e.flags & 8) != 0, m.descriptor);
        const uint8_t check = EncryptionCheckByte(m.descriptor, e.time, e.crc);
        EXPECT_EQ(check, m.descriptor ? (uint8_t)(e.time >> 8) : (uint8_t)(e.crc >> 24));

        const Bytes original(e.data.begin(), e.data.begin() + 12);
        Bytes header = original;
        ZipKeys keys;
        ASSERT_TRUE(VerifyEncryptionHeader(&keys, header.data(), m.password, check));
        EXPECT_EQ(header[11], check);
        // The keys stand just after the header: the rest decrypts to the file.
        std::copy(header.begin(), header.end(), e.data.begin());
        Bytes plain = Plain(keys, e);
        EXPECT_TRUE(plain == content);

        // Wrong passwords: each matches the check byte by chance once in 256, so a run of
        // them all matching means the check does not work.
        int accepted = 0;
        for (const char* wrong : {"secret pass\xE9", "Secret pass", "x", "", "Secret pass\xE9 ", "S", "pass", "secret pass 7"}) {
            Bytes copy = original;
            ZipKeys wrongKeys;
            if (VerifyEncryptionHeader(&wrongKeys, copy.data(), wrong, check)) accepted++;
        }
        EXPECT_LT(accepted, 3);
    }
    ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
}

TEST_F(ZipCrypt, DecryptBytesIsTheByteRuleRepeated) {
    Bytes data = Content();
    Bytes expected = data;
    ZipKeys byByte;
    ResetKeys(&byByte, "key");
    for (uint8_t& b : expected) {
        b ^= KeyStreamByte(&byByte);
        AdvanceKeys(&byByte, b);
    }
    ZipKeys keys;
    ResetKeys(&keys, "key");
    DecryptBytes(&keys, data.data(), 1000);
    DecryptBytes(&keys, data.data() + 1000, (uint32_t)data.size() - 1000);
    EXPECT_TRUE(data == expected);
    EXPECT_EQ(keys.key0, byByte.key0);
    EXPECT_EQ(keys.key1, byByte.key1);
    EXPECT_EQ(keys.key2, byByte.key2);
}

// What mksfx encrypts the stub decrypts, and unzip too: a file encrypted with EncryptBytes behind
// an encryption header whose check byte is the CRC's, stored in an archive written here, is read
// back by Info-ZIP's unzip with the same password.
TEST_F(ZipCrypt, EncryptBytesWritesWhatUnzipReads) {
    if (system("command -v unzip >/dev/null") != 0) GTEST_SKIP() << "unzip is not installed";
    const Bytes content = Content();
    CrcRegister = 0xFFFFFFFF;
    UpdateCrc(content.data(), (uint32_t)content.size());
    const uint32_t crc = ~CrcRegister;
    Bytes data(ENCRYPTION_HEADER_SIZE, 0x5C);
    data[ENCRYPTION_HEADER_SIZE - 1] = EncryptionCheckByte(false, 0, crc);
    data.insert(data.end(), content.begin(), content.end());
    ZipKeys keys;
    ResetKeys(&keys, AsciiPassword);
    EncryptBytes(&keys, data.data(), 5);  // in two pieces: the keys carry over
    EncryptBytes(&keys, data.data() + 5, (uint32_t)data.size() - 5);

    // One stored, encrypted entry "c.txt": local header, data, central header, end record.
    Bytes zip;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++) zip.push_back((uint8_t)(v >> (8 * i)));
    };
    auto fields = [&](bool central) {
        if (central) put(20, 2);                                   // version made by
        put(20, 2);                                                // version needed
        put(1, 2);                                                 // flags: encrypted
        put(0, 2);                                                 // method: stored
        put(0, 2), put(0x21, 2);                                   // time, date (1980-01-01)
        put(crc, 4), put((uint32_t)data.size(), 4), put((uint32_t)content.size(), 4);
        put(5, 2), put(0, 2);                                      // name length, extra length
        if (central) put(0, 2), put(0, 2), put(0, 2), put(0, 4), put(0, 4);  // comment, disk, attributes, offset
        zip.insert(zip.end(), {'c', '.', 't', 'x', 't'});
    };
    put(0x04034B50, 4);
    fields(false);
    zip.insert(zip.end(), data.begin(), data.end());
    const uint32_t central = (uint32_t)zip.size();
    put(0x02014B50, 4);
    fields(true);
    const uint32_t centralSize = (uint32_t)zip.size() - central;
    put(0x06054B50, 4), put(0, 2), put(0, 2), put(1, 2), put(1, 2), put(centralSize, 4), put(central, 4), put(0, 2);

    const std::string dir = TempDir();
    std::ofstream(dir + "/enc.zip", std::ios::binary).write((const char*)zip.data(), (long)zip.size());
    const std::string command = "cd " + dir + " && unzip -q -P '" + AsciiPassword + "' enc.zip";
    ASSERT_EQ(system(command.c_str()), 0);
    EXPECT_TRUE(ReadFile(dir + "/c.txt") == content);
    ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
}

}  // namespace
