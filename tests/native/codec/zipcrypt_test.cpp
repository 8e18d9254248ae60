// Traditional decryption against archives made by real tools: the header check and the
// decrypted data. The archives are made in the test. Info-ZIP zip -e writes encrypted entries
// with a data descriptor (check byte: high byte of the time), 7z -mem=ZipCrypto without one
// (check byte: high byte of the CRC).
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
Bytes Plain(LocalEntry& e) {
    DecryptBytes(e.data.data() + 12, (uint32_t)e.data.size() - 12);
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
        const uint8_t check = m.descriptor ? (uint8_t)(e.time >> 8) : (uint8_t)(e.crc >> 24);

        const Bytes original(e.data.begin(), e.data.begin() + 12);
        Bytes header = original;
        ASSERT_TRUE(VerifyEncryptionHeader(header.data(), m.password, check));
        EXPECT_EQ(header[11], check);
        // The keys stand just after the header: the rest decrypts to the file.
        std::copy(header.begin(), header.end(), e.data.begin());
        Bytes plain = Plain(e);
        EXPECT_TRUE(plain == content);

        // Wrong passwords: each matches the check byte by chance once in 256, so a run of
        // them all matching means the check does not work.
        int accepted = 0;
        for (const char* wrong : {"secret pass\xE9", "Secret pass", "x", "", "Secret pass\xE9 ", "S", "pass", "secret pass 7"}) {
            Bytes copy = original;
            if (VerifyEncryptionHeader(copy.data(), wrong, check)) accepted++;
        }
        EXPECT_LT(accepted, 3);
    }
    ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
}

TEST_F(ZipCrypt, DecryptBytesIsTheByteRuleRepeated) {
    Bytes data = Content();
    Bytes expected = data;
    ResetKeys("key");
    for (uint8_t& b : expected) {
        b ^= KeyStreamByte();
        AdvanceKeys(b);
    }
    const uint32_t k0 = Key0, k1 = Key1, k2 = Key2;
    ResetKeys("key");
    DecryptBytes(data.data(), 1000);
    DecryptBytes(data.data() + 1000, (uint32_t)data.size() - 1000);
    EXPECT_TRUE(data == expected);
    EXPECT_EQ(Key0, k0);
    EXPECT_EQ(Key1, k1);
    EXPECT_EQ(Key2, k2);
}

}  // namespace
