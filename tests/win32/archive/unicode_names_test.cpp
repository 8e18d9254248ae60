// Entry names in UTF-8 (bit 11, or Info-ZIP's Unicode Path field) unzipped under Wine, whose ANSI
// code page here is 1252: names it can spell take the ANSI calls, the others the wide calls; what
// the boxes show of them; the path limit counted in characters; a system without the wide calls
// refused before anything is created (hostile UTF-8 names: safe_names_test.cpp). The rules
// themselves are table-tested natively in tests/native/logic/entry_name_test.cpp.
#include "extraction_test.h"

#include <algorithm>

#include "base/wide_files.h"
#include "tests/win32/archive/test_run_hooks.h"

namespace {

using UnicodeNames = ExtractionTest;

// utf8_names.zip as unzipped, in the order of their UTF-16 names, and each file's bytes.
const char kUtf8Tree[] =
    "2023／01.txt\n"
    "café.txt\n"
    "naïve résumé/\n"
    "naïve résumé/note.txt\n"
    "Ελληνικά/\n"
    "Ελληνικά/αρχείο.txt\n"
    "Ελληνικά/δεύτερο.txt\n"
    "Кириллица/\n"
    "Кириллица/файл.txt\n"
    "日本語/\n"
    "日本語/ファイル.txt\n"
    "😀 grin.txt\n"
    "ｆｕｌｌｗｉｄｔｈ.txt\n";

const std::pair<const char*, const char*> kUtf8Files[] = {
    {"café.txt", "cafe"},
    {"naïve résumé/note.txt", "note"},
    {"Ελληνικά/αρχείο.txt", "greek"},
    {"Кириллица/файл.txt", "cyrillic"},
    {"日本語/ファイル.txt", "japanese"},
    {"😀 grin.txt", "outside the BMP"},
    {"2023／01.txt", "a fullwidth solidus is a character of the name"},
    {"ｆｕｌｌｗｉｄｔｈ.txt", "no best fit makes this fullwidth.txt"},
    {"Ελληνικά/δεύτερο.txt", "back in the first folder"},
};

TEST_F(UnicodeNames, ComeOutWithTheirRealNames) {
    ASSERT_EQ(1252u, GetACP()) << "the names below that take the ANSI calls are those of code page 1252";
    EXPECT_EQ(0, Extract("utf8_names.exe"));
    EXPECT_EQ(kUtf8Tree, ListTreeUtf8(destination_));
    for (const auto& file : kUtf8Files) EXPECT_EQ(file.second, ReadFileBytesUtf8(destination_, file.first)) << file.first;

    // A second run of the same process, its folders gone meanwhile, makes them again (the last
    // entry went back to the first entry's folder).
    RemoveFolderTree(destination_);
    EXPECT_EQ(0, Extract("utf8_names.exe"));
    EXPECT_EQ(kUtf8Tree, ListTreeUtf8(destination_));
}

// Stored code-page bytes named by a Unicode Path field whose CRC and version fit; the stored bytes,
// read as code page 1252 as always, where the field does not fit or there is none.
TEST_F(UnicodeNames, UnicodePathFieldNamesTheEntryWhenItFits) {
    EXPECT_EQ(0, Extract("code_page_names.exe"));
    EXPECT_EQ("café.txt\n"        // caf\x82.txt, its field
              "latiné.txt\n"      // latin\xe9.txt, no field
              "old‚.txt\n"        // old\x82.txt, the field's CRC is another name's
              "utf8Ã©.txt\n"      // utf8\xc3\xa9.txt without bit 11: code-page bytes, as always
              "v2‚.txt\n"         // v2\x82.txt, a field of version 2
              "Ελληνικά.txt\n",   // \x83\x84.txt after an extended timestamp, its field
              ListTreeUtf8(destination_));
    EXPECT_EQ("2", ReadFileBytesUtf8(destination_, "Ελληνικά.txt"));
}

// The boxes are ANSI: a name shows as code page 1252 spells it, every other character as '?',
// never as a look-alike.
TEST_F(UnicodeNames, BoxesShowNamesAsTheCodePageCan) {
    ASSERT_EQ(0, Extract("utf8_names.exe"));
    // The status line ("Unzipping NAME") shows the name from the same text.
    const std::vector<std::string>& started = runhooks::Seen.entriesStarted;
    for (const char* shown : {"caf\xe9.txt", "????????\\??????.txt", "???\\????.txt"})
        EXPECT_NE(started.end(), std::find(started.begin(), started.end(), Out(shown))) << shown;

    auto question = [this](const std::string& shown) {
        return winetest::ExpectedBox{"File " + Out(shown) + " already exists.  Overwrite file?", IDNO};
    };
    EXPECT_EQ(0, Extract("utf8_names.exe", {
        question("caf\xe9.txt"),
        question("na\xefve r\xe9sum\xe9\\note.txt"),
        question("????????\\??????.txt"),
        question("?????????\\????.txt"),
        question("???\\????.txt"),
        {" grin.txt already exists.  Overwrite file?", IDNO, true},   // '?' for the pair
        question("2023?01.txt"),
        question("?????????.txt"),
        question("????????\\???????.txt"),
    }));

    EXPECT_EQ(2, Extract("hostile_07.zip", {ErrorBox("Unsafe file name ..?escaped.txt in Zip file - unzip operation cancelled.")}))
        << "the fullwidth solidus";
    EXPECT_EQ(2, Extract("hostile_00.zip", {ErrorBox("Unsafe file name ..??escaped.txt in Zip file - unzip operation cancelled.")}))
        << "an overlong '/': its bytes outside ASCII";
}

// Windows counts MAX_PATH in UTF-16 units: 190 characters of destination, a separator and a name
// of 68 characters (196 bytes of UTF-8) make 259 and are written; one more is refused before
// anything is created.
TEST_F(UnicodeNames, PathLimitIsCountedInCharacters) {
    const std::string name = std::string(64, '?') + ".txt";   // as the box shows it
    std::string utf8Name;
    for (int i = 0; i < 32; i++) utf8Name += "名前";
    utf8Name += ".txt";
    const std::string root = "C:\\brovik-wide-path";
    RemoveFolderTree(root);
    std::string fits = JoinPath(root, std::string(190 - root.size() - 1, 'f'));
    ASSERT_TRUE(OpenArchiveFile(FixturePath("long_wide.exe")));
    PrepareRun(fits, false, "");
    EXPECT_EQ(0, RunWithBoxes({}));
    EXPECT_EQ("long", ReadFileBytesUtf8(fits, utf8Name));

    std::string tooLong = JoinPath(root, std::string(191 - root.size() - 1, 't'));
    ASSERT_TRUE(OpenArchiveFile(FixturePath("long_wide.exe")));
    PrepareRun(tooLong, false, "");
    EXPECT_EQ(2, RunWithBoxes({ErrorBox("Path too long for " + name + " - unzip operation cancelled.")}));
    EXPECT_FALSE(FolderExists(tooLong));
    RemoveFolderTree(root);
}

// Windows 95 and 98 leave the wide calls unloaded: names that code page 1252 spells still unzip,
// the first other name ends the run with its message before anything is made for it.
TEST_F(UnicodeNames, WithoutTheWideCallsOnlyCodePageNamesUnzip) {
    const WideFileCalls loaded = WideFiles;
    WideFiles = WideFileCalls{};
    EXPECT_EQ(2, Extract("utf8_names.exe", {ErrorBox("File name ????????" "/??????.txt cannot be used on this version of "
                                                     "Windows - unzip operation cancelled.")}));
    EXPECT_EQ("café.txt\nnaïve résumé/\nnaïve résumé/note.txt\n", ListTreeUtf8(destination_));

    RemoveFolderTree(destination_);
    EXPECT_EQ(0, Extract("latin_names.exe"));
    EXPECT_EQ("café.txt\nnaïve résumé/\nnaïve résumé/note.txt\n", ListTreeUtf8(destination_));
    WideFiles = loaded;
}

// On a double-byte code page (932 here, from the locale) the second byte of a character may be
// 0x5C, which the byte-wise path code would take for '\': names whose ANSI form holds such a byte
// take the wide calls, and without them are refused; other names take the ANSI calls.
TEST_F(UnicodeNames, DoubleByteTrailBytesSplitNothing) {
    if (GetACP() != 932) GTEST_SKIP() << "needs code page 932 (LC_ALL=ja_JP.UTF-8)";
    EXPECT_EQ(0, Extract("dbcs_names.exe"));
    EXPECT_EQ("ソフト/\nソフト/説明.txt\n日本.txt\n表.txt\n", ListTreeUtf8(destination_));
    EXPECT_EQ("表.txt", ReadFileBytesUtf8(destination_, "表.txt"));

    RemoveFolderTree(destination_);
    const WideFileCalls loaded = WideFiles;
    WideFiles = WideFileCalls{};
    EXPECT_EQ(2, Extract("dbcs_names.exe", {{"cannot be used on this version of Windows", IDOK, true}}));
    EXPECT_EQ("日本.txt\n", ListTreeUtf8(destination_));
    WideFiles = loaded;
}

}  // namespace
