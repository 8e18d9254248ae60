// Which entry names may be written below the destination folder. The wiring (an unsafe archive
// refused before anything is created) runs under Wine in tests/win32/archive/safe_names_test.cpp.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exact_text.h"
#include "format/safe_name.h"

namespace {

struct NameCase {
    const char* name;
    const char* what;
    bool safe;
};

// Failures name the case by what it is.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

const NameCase NameCases[] = {
    // Ordinary names and folders.
    {"file.txt", "a plain file", true},
    {"a/b/c.txt", "folders with '/'", true},
    {"a\\b\\c.txt", "folders with '\\'", true},
    {"folder/", "a folder entry", true},
    {"a//b.txt", "an empty component adds nothing", true},
    {"a b.txt", "a space is an ordinary character", true},
    {"a\x7f" "b", "DEL is above the control characters", true},
    // Bytes above 0x7F are ordinary characters, whatever the sign of char.
    {"\xe4\xf6\xfc.txt", "bytes above 0x7F", true},
    {"\x80", "0x80 alone", true},
    {"\xe4/\xff.txt", "0xFF in a file below a folder of 0xE4", true},
    // One leading separator is dropped; the destination folder itself is allowed.
    {"/leading.txt", "one leading '/'", true},
    {"\\leading.txt", "one leading '\\'", true},
    {"/", "only '/': the destination folder itself", true},
    {"\\", "only '\\': the destination folder itself", true},
    {"", "an empty name: the destination folder itself", true},
    // Dots that do not make a whole component.
    {"a..b", "two dots inside a name", true},
    {".hidden", "a leading dot", true},
    {"x/..y/z", "a folder that starts with two dots", true},
    // Near misses of device names.
    {"console.txt", "starts with CON but is longer", true},
    {"com10", "COM with two digits", true},
    {"com0", "COM0 is no device", true},
    {"lpt", "LPT without a digit", true},
    {"nulx.txt", "NUL followed by a letter", true},
    // Roots and network paths.
    {"//x", "two leading '/'", false},
    {"\\\\server\\share\\x", "a network path", false},
    {"/\\x", "'/' then '\\'", false},
    {"//", "only two separators", false},
    // Components of dots and spaces only.
    {"../x", "the parent folder", false},
    {"..", "only the parent folder", false},
    {"a/../../x", "the parent folder twice in the middle", false},
    {"a\\..\\x", "the parent folder with '\\'", false},
    {"a/.. /x", "two dots and a space", false},
    {"a/ ../x", "a space and two dots", false},
    {".../x", "three dots", false},
    {"./x", "the current folder", false},
    {"a/./x", "the current folder in the middle", false},
    {".", "only the current folder", false},
    {"a/ /x", "a folder of one space", false},
    {" ", "only a space", false},
    {"x/..", "the parent folder at the end", false},
    {"../", "the parent folder as a folder entry", false},
    // Drive letters and streams.
    {"C:/x", "a drive root", false},
    {"C:x", "a drive-relative path", false},
    {"x:", "a ':' at the end", false},
    {"file.txt:stream", "an alternate data stream", false},
    // Control characters.
    {"a\x01" "b", "0x01", false},
    {"a\x1f" "b", "0x1F, the last control character", false},
    {"a\tb", "a tab", false},
    // Devices, with any case, extension or trailing spaces.
    {"CON", "CON", false},
    {"con", "con in lower case", false},
    {"sub/nul.txt", "NUL with an extension below a folder", false},
    {"PRN.", "PRN with an empty extension", false},
    {"aux.tar.gz", "AUX with two extensions", false},
    {"NUL ", "NUL with a trailing space", false},
    {"com1", "COM1", false},
    {"COM9.log", "COM9 with an extension", false},
    {"com1 .log", "COM1, a space, an extension", false},
    {"lpt5", "LPT5", false},
    {"LPT9.txt", "LPT9 with an extension", false},
    {"conin$", "CONIN$", false},
    {"CONOUT$.txt", "CONOUT$ with an extension", false},
    {"a/CON/b.txt", "a folder named CON", false},
};

class SafeEntryName : public testing::TestWithParam<NameCase> {};

TEST_P(SafeEntryName, Decides) {
    const NameCase& c = GetParam();
    EXPECT_EQ(c.safe, IsSafeEntryName(ExactText(c.name).get())) << c.what << ": \"" << c.name << "\"";
}

INSTANTIATE_TEST_SUITE_P(Names, SafeEntryName, testing::ValuesIn(NameCases));

// A stored name spells the superscript digits 1-3 in the system's code page, which Windows reads
// as digits in COM1-COM3 and LPT1-LPT3: Windows-1252's bytes until the stub sets its system's.
// Elsewhere, and where the code page spells something else with those bytes, they are ordinary.
TEST(SafeEntryName, SuperscriptDigitsOfTheCodePage) {
    struct Case {
        const char* name;
        bool safe;
    };
    auto decide = [](const Case& c) { return IsSafeEntryName(ExactText(c.name).get()); };
    const Case windows1252[] = {
        {"COM\xB9", false}, {"lpt\xB2.txt", false}, {"sub/Com\xB3 .log", false}, {"LPT\xB3/x.txt", false},
        {"COM\xB9\xB9", true}, {"x\xB9.txt", true}, {"COM\xBC", true}, {"COM\xB4", true}, {"CO\xB9", true},
    };
    for (const Case& c : windows1252) EXPECT_EQ(c.safe, decide(c)) << "1252: " << c.name;

    // A code page without them (932: 0xB9 is a katakana letter).
    SetCodePageSuperscripts(0, 0, 0);
    for (const char* name : {"COM\xB9", "lpt\xB2.txt", "Com\xB3"}) EXPECT_TRUE(decide({name, true})) << "932: " << name;
    // One that spells only superscript two, with another byte (0xFD, as the OEM page 437 does).
    SetCodePageSuperscripts(0, 0xFD, 0);
    EXPECT_FALSE(decide({"COM\xFD", false}));
    EXPECT_TRUE(decide({"COM\xB2", true}));
    EXPECT_TRUE(decide({"COM\xB9", true}));
    SetCodePageSuperscripts(0xB9, 0xB2, 0xB3);
}

// The rule on UTF-16 text, from a heap block of exactly its length and NUL.
bool IsSafeWide(const std::u16string& name) {
    std::unique_ptr<uint16_t[]> exact(new uint16_t[name.size() + 1]);
    std::copy(name.begin(), name.end(), exact.get());
    exact[name.size()] = 0;
    return IsSafeEntryName(exact.get());
}

// The rule on UTF-16 text decides every case of the table alike, each byte taken as the code
// point of the same value (none of the table's bytes is a look-alike).
class SafeWideEntryName : public testing::TestWithParam<NameCase> {};

TEST_P(SafeWideEntryName, DecidesAsOnBytes) {
    const NameCase& c = GetParam();
    std::u16string wide;
    for (const char* p = c.name; *p; p++) wide += (char16_t)(unsigned char)*p;
    EXPECT_EQ(c.safe, IsSafeWide(wide)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Names, SafeWideEntryName, testing::ValuesIn(NameCases));

// Characters that a best-fit conversion to a Windows code page turns into '/', '\', ':' or '.',
// and the superscript digits Windows reads in device names: named cases of where each one opens
// a way out of the destination folder (and is refused) and where it is an ordinary character.
struct WideCase {
    const char16_t* name;
    const char* what;
    bool safe;
};

const WideCase WideCases[] = {
    // Slashes and backslashes that end a parent folder or make a root.
    {u"..\uFF0Fescaped.txt", "two dots, then a fullwidth solidus", false},
    {u"..\u2215escaped.txt", "two dots, then a division slash", false},
    {u"..\u2044escaped.txt", "two dots, then a fraction slash", false},
    {u"..\u00B4escaped.txt", "two dots, then an acute accent (a '/' on the Greek page)", false},
    {u"..\u00A5escaped.txt", "two dots, then a yen sign (the backslash of the Japanese page)", false},
    {u"..\u20A9escaped.txt", "two dots, then a won sign (the backslash of the Korean page)", false},
    {u"..\u2216escaped.txt", "two dots, then a set minus", false},
    {u"..\uFF3Cescaped.txt", "two dots, then a fullwidth reverse solidus", false},
    {u"\uFF3C\uFF3Cserver\\share\\x", "a network path of fullwidth reverse solidi", false},
    {u"/\u2215x", "'/' then a division slash: a root", false},
    // Colons: drive letters and streams.
    {u"C\uFF1Ax.txt", "a drive with a fullwidth colon", false},
    {u"C\u2236/x.txt", "a drive root with a ratio sign", false},
    {u"file.txt\u0589stream", "a stream after an Armenian full stop", false},
    // Dots: a component of them is the current or the parent folder.
    {u"\uFF0E\uFF0E/escaped.txt", "two fullwidth full stops", false},
    {u".\uFF0E/escaped.txt", "a dot and a fullwidth full stop", false},
    {u"\u2026/escaped.txt", "a horizontal ellipsis", false},
    {u"sub/\u2026", "a horizontal ellipsis at the end", false},
    // Superscript digits: Windows opens COM1-3 and LPT1-3 for them.
    {u"COM\u00B9", "COM and superscript one", false},
    {u"lpt\u00B2.txt", "LPT, superscript two, an extension", false},
    {u"sub/Com\u00B3 .log", "COM, superscript three, a space, an extension, below a folder", false},
    // The same characters where the plain character would be harmless.
    {u"a\uFF0Fb.txt", "a fullwidth solidus between two names: a folder", true},
    {u"\u2215leading.txt", "one leading division slash, dropped like '/'", true},
    {u"\u00A5100.txt", "a price in yen", true},
    {u"caf\u00E9\u00B4s.txt", "an acute accent inside a name", true},
    {u"\u2026more.txt", "an ellipsis that starts a longer name", true},
    {u"a\uFF0Eb\uFF0Ec", "fullwidth full stops inside a name", true},
    {u"x\u00B2.txt", "a superscript outside a device name", true},
    {u"COM\u00B9\u00B9", "COM with two superscript ones", true},
    {u"CO\u00B9", "CO and superscript one", true},
    // Characters that are no look-alikes.
    {u"COM\u00BC", "COM and one quarter", true},
    {u"\u00B7\u00B7/x.txt", "two middle dots", true},
    {u"\u4E2D\u6587/\u6587\u4EF6.txt", "Chinese folder and file", true},
};

void PrintTo(const WideCase& c, std::ostream* os) { *os << c.what; }

class LookAlikeEntryName : public testing::TestWithParam<WideCase> {};

TEST_P(LookAlikeEntryName, Decides) {
    const WideCase& c = GetParam();
    EXPECT_EQ(c.safe, IsSafeWide(c.name)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Names, LookAlikeEntryName, testing::ValuesIn(WideCases));

}  // namespace
