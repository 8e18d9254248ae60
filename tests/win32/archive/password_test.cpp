// Encrypted entries: the password check against the right check byte, decryption of stored
// and deflated data, and the refusals when the password is missing or wrong.
#include "extraction_test.h"

#include "archive/record_walker.h"

#include "base/shared_state.h"

namespace {

using Password = ExtractionTest;

const uint32_t kStamp = DosStamp(2021, 6, 15, 10, 20, 30);

// Info-ZIP's entries carry a data descriptor (flag bit 3): the check byte is the high byte of
// the time. 7z's do not: it is the high byte of the CRC. Both hold an encrypted empty file,
// whose compressed size is exactly the 12-byte header, and two encrypted entries in a row.
class RightPassword : public Password, public testing::WithParamInterface<const char*> {};

TEST_P(RightPassword, DecryptsEveryEntry) {
    EXPECT_EQ(0, Extract(GetParam(), {}, "secret"));
    EXPECT_EQ(6000u, ReadFileBytes(Out("plain.txt")).size());
    EXPECT_EQ(0u, ReadFileBytes(Out("plain.txt")).find("line 0 of the fixture"));
    EXPECT_EQ(3000u, ReadFileBytes(Out("sub/second.txt")).size());
    EXPECT_TRUE(FileExists(Out("empty.txt")));
    EXPECT_EQ("", ReadFileBytes(Out("empty.txt")));
    EXPECT_EQ(kStamp, DosStampOf(Out("plain.txt")));
    EXPECT_EQ(3u, FilesDone);
    EXPECT_TRUE(PasswordNeeded);   // the last entry's encryption bit
}

INSTANTIATE_TEST_SUITE_P(Archives, RightPassword, testing::Values("zip_e.exe", "zip_e_stored.exe", "7z_crypt.exe"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST_F(Password, MissingPasswordIsMessage5AndWritesNothing) {
    EXPECT_EQ(2, Extract("zip_e.exe", {ErrorBox("No password specified")}));
    EXPECT_FALSE(FileExists(Out("plain.txt")));
}

// The folders of the entry are made before the password is tested, its file is not.
TEST_F(Password, WrongPasswordIsMessage6AndWritesNoFile) {
    ASSERT_TRUE(OpenArchiveFile(FixturePath("7z_crypt.exe")));
    PrepareRun(destination_, false, "Secret");   // the case counts
    EXPECT_EQ(2, RunWithBoxes({ErrorBox("Incorrect password specified")}));
    EXPECT_FALSE(FileExists(Out("empty.txt")));   // 7z puts the empty file first
    EXPECT_TRUE(FolderExists(destination_));
    EXPECT_EQ(0u, FilesDone);
}

// No at the overwrite question skips the whole data, encryption header included: the walk
// stays in step through three encrypted entries.
TEST_F(Password, SkippedEntriesPassOverTheirEncryptionHeaders) {
    ASSERT_EQ(0, Extract("zip_e.exe", {}, "secret"));
    WriteFileBytes(Out("plain.txt"), "kept");
    auto question = [&](const char* name) {
        return winetest::ExpectedBox{"File " + Out(name) + " already exists.  Overwrite file?", IDNO};
    };
    EXPECT_EQ(0, Extract("zip_e.exe", {question("plain.txt"), question("sub\\second.txt"), question("empty.txt")},
                         "secret"));
    EXPECT_EQ("kept", ReadFileBytes(Out("plain.txt")));
    EXPECT_EQ(0u, FilesDone);
}

TEST_F(Password, PasswordBytesAboveAsciiAreUsedAsTyped) {
    EXPECT_EQ(0, Extract("zip_e_latin.exe", {}, "p\xe4ssw\xf6rt word"));
    EXPECT_EQ(6000u, ReadFileBytes(Out("plain.txt")).size());
    // The same letters in upper case are other bytes.
    EXPECT_EQ(2, Extract("zip_e_latin.exe", {ErrorBox("Incorrect password specified")}, "p\xc4ssw\xd6rt word", true));
}

// A compressed size below the 12 bytes of the encryption header is refused before the header is
// read (the read would run into the next record and the remaining count would wrap).
TEST_F(Password, EncryptedEntryShorterThanItsHeaderIsAnInvalidHeader) {
    EXPECT_EQ(2, Extract("encrypted_too_short.zip", {ErrorBox(kInvalidHeader)}, "secret"));
    EXPECT_FALSE(FileExists(Out("plain.txt")));
}

}  // namespace
