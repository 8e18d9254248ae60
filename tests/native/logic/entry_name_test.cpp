// Entry names: strict UTF-8 decoding, the choice between the stored bytes, bit 11 and the
// Unicode Path extra field, and the safe-name rule on the decoded characters. The wiring (names
// created with the ANSI or the wide calls, refusals before anything is created) runs under Wine
// in tests/win32/archive/unicode_names_test.cpp.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "format/entry_name.h"
#include "format/zip_format.h"

namespace {

typedef std::vector<uint8_t> Bytes;
typedef std::u16string Wide;

// Each char becomes one byte, and the std::string's own length is kept, so an embedded zero such
// as the "a NUL" case survives.
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Decodes into a heap block of exactly `capacity` units, so that AddressSanitizer catches any
// write past it. *valid tells whether the bytes were accepted.
Wide Decode(const Bytes& bytes, bool* valid, uint32_t capacity = ENTRY_NAME_UNITS) {
    // The result block has exactly `capacity` units. The read of wide[units] below stays inside it
    // only because an accepted decode must leave room for the NUL within the capacity.
    std::unique_ptr<uint16_t[]> wide(new uint16_t[capacity]);
    std::unique_ptr<uint8_t[]> input(new uint8_t[bytes.size() + 1]);
    std::copy(bytes.begin(), bytes.end(), input.get());
    // DecodeUtf8 is given the byte count explicitly, so the input need not end in a NUL. It
    // returns the units written without the NUL, or a negative number when it refuses the bytes.
    int32_t units = DecodeUtf8(input.get(), (uint32_t)bytes.size(), wide.get(), capacity);
    *valid = units >= 0;
    if (units < 0) return Wide();
    EXPECT_EQ(0, wide[units]) << "the NUL after the name";
    return Wide(wide.get(), wide.get() + units);
}

// The test's own encoder: UTF-16 to UTF-8, refusing lone surrogates; the plain textbook form.
bool Encode(const Wide& wide, Bytes* out) {
    out->clear();
    for (size_t i = 0; i < wide.size(); i++) {
        // Widened to 32 bits so that a combined surrogate pair can hold values above 0xFFFF.
        uint32_t c = wide[i];
        // A high surrogate consumes its low half at the ++i below, so a low surrogate reached here
        // has nothing before it and is refused.
        if (c >= 0xDC00 && c <= 0xDFFF) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == wide.size() || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF) return false;
            // For example, 😀 is D83D DE00: (0x3D << 10) + 0x200 = 0xF600, plus 0x10000 gives
            // U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        }
        // The length follows the code point: below 0x80 one byte, below 0x800 two, below 0x10000
        // three, else four. For example, U+00E9 gives C0|3 and 80|29, which is C3 A9.
        if (c < 0x80) {
            out->push_back((uint8_t)c);
        } else if (c < 0x800) {
            out->push_back((uint8_t)(0xC0 | c >> 6));
            out->push_back((uint8_t)(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out->push_back((uint8_t)(0xE0 | c >> 12));
            out->push_back((uint8_t)(0x80 | (c >> 6 & 0x3F)));
            out->push_back((uint8_t)(0x80 | (c & 0x3F)));
        } else {
            out->push_back((uint8_t)(0xF0 | c >> 18));
            out->push_back((uint8_t)(0x80 | (c >> 12 & 0x3F)));
            out->push_back((uint8_t)(0x80 | (c >> 6 & 0x3F)));
            out->push_back((uint8_t)(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// ---- Decoding: the compiler's own conversion of the literals is the expected result ----

struct ValidCase {
    const char* utf8;
    const char16_t* wide;
    const char* what;
};
void PrintTo(const ValidCase& c, std::ostream* os) { *os << c.what; }

// The expected UTF-16 comes from the u"" literal beside each string. The rows bracket every length
// boundary and both sides of the surrogate gap.
const ValidCase ValidCases[] = {
    {"naïve résumé.txt", u"naïve résumé.txt", "Latin-1 accents"},
    {"Ελληνικά/αρχείο.txt", u"Ελληνικά/αρχείο.txt", "Greek"},
    {"Кириллица/файл.txt", u"Кириллица/файл.txt", "Cyrillic"},
    {"日本語のファイル名.txt", u"日本語のファイル名.txt", "Japanese"},
    {"😀 𝄞.txt", u"😀 𝄞.txt", "outside the Basic Multilingual Plane: surrogate pairs"},
    {"\x7f", u"\x7f", "U+007F, the last one-byte form"},
    {"\xc2\x80", u"\x80", "U+0080, the first two-byte form"},
    {"\xdf\xbf", u"\x7ff", "U+07FF, the last two-byte form"},
    {"\xe0\xa0\x80", u"\x800", "U+0800, the first three-byte form"},
    {"\xed\x9f\xbf", u"\xd7ff", "U+D7FF, just below the surrogates"},
    {"\xee\x80\x80", u"\xe000", "U+E000, just above the surrogates"},
    {"\xef\xbf\xbf", u"\xffff", "U+FFFF, the last three-byte form"},
    {"\xf0\x90\x80\x80", u"\U00010000", "U+10000, the first four-byte form"},
    {"\xf4\x8f\xbf\xbf", u"\U0010FFFF", "U+10FFFF, the last code point"},
};

class Utf8Valid : public testing::TestWithParam<ValidCase> {};

TEST_P(Utf8Valid, DecodesToTheSameUtf16AsTheCompiler) {
    bool valid;
    EXPECT_EQ(Wide(GetParam().wide), Decode(BytesOf(GetParam().utf8), &valid));
    EXPECT_TRUE(valid);
}

INSTANTIATE_TEST_SUITE_P(Names, Utf8Valid, testing::ValuesIn(ValidCases));

struct InvalidCase {
    std::string bytes;
    const char* what;
};
void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.what; }

// Every row must be refused. std::string rows let the "a NUL" case keep its zero through the
// (pointer, 3) constructor.
const InvalidCase InvalidCases[] = {
    {"\xc0\xaf", "overlong '/' (C0 AF)"},
    {"\xc1\xbf", "overlong U+007F (C1 BF)"},
    {"\xe0\x9f\xbf", "overlong U+07FF in three bytes"},
    {"\xf0\x8f\xbf\xbf", "overlong U+FFFF in four bytes"},
    {"\xed\xa0\x80", "U+D800, the first surrogate"},
    {"\xed\xbf\xbf", "U+DFFF, the last surrogate"},
    {"\xf4\x90\x80\x80", "U+110000"},
    {"\xf5\x80\x80\x80", "lead byte F5"},
    {"\xff", "byte FF"},
    {"\x80", "a continuation byte alone"},
    {"a\xbf", "a continuation byte after ASCII"},
    {"\xc3", "a two-byte sequence cut by the end"},
    {"\xe6\x97", "a three-byte sequence cut by the end"},
    {"\xf0\x9f\x98", "a four-byte sequence cut by the end"},
    {"\xe6\x97/", "a three-byte sequence cut by '/'"},
    {"\xc3\xc3\xa9", "a lead byte followed by a lead byte"},
    {std::string("a\0b", 3), "a NUL"},
    {"\xc0\x80", "overlong NUL"},
};

class Utf8Invalid : public testing::TestWithParam<InvalidCase> {};

TEST_P(Utf8Invalid, IsRefused) {
    bool valid;
    Decode(BytesOf(GetParam().bytes), &valid);
    EXPECT_FALSE(valid);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Utf8Invalid, testing::ValuesIn(InvalidCases));

// The property tests decode many inputs into one buffer of the largest size.
bool DecodeQuickly(const Bytes& bytes, Wide* wide) {
    // The buffer is shared by every call. Only the first `units` are copied out, so leftovers from
    // a longer earlier input do no harm.
    static uint16_t buffer[ENTRY_NAME_UNITS];
    int32_t units = DecodeUtf8(bytes.data(), (uint32_t)bytes.size(), buffer, ENTRY_NAME_UNITS);
    if (units < 0) return false;
    wide->assign(buffer, buffer + units);
    return true;
}

TEST(Utf8Decoding, EveryCodePointComesBackFromItsEncoding) {
    Wide wide, decoded;
    Bytes utf8;
    // Starts at 1 because a NUL is refused, as the invalid cases show.
    for (uint32_t c = 1; c <= 0x10FFFF; c++) {
        // Jumps over D800–DFFF, which Encode refuses as lone surrogates, so the ASSERT on Encode
        // would otherwise stop the loop.
        if (c == 0xD800) c = 0xE000;
        if (c < 0x10000) wide.assign(1, (char16_t)c);
        else wide = {(char16_t)(0xD800 + ((c - 0x10000) >> 10)), (char16_t)(0xDC00 + ((c - 0x10000) & 0x3FF))};
        ASSERT_TRUE(Encode(wide, &utf8));
        ASSERT_TRUE(DecodeQuickly(utf8, &decoded)) << std::hex << c;
        ASSERT_EQ(wide, decoded) << std::hex << c;
    }
}

// Every input of one and two bytes, and every three- and four-byte input that starts with a lead
// byte and whose other bytes sit at the edges of the continuation range, is accepted exactly when
// the decoded text encodes back to the same bytes: nothing is accepted that is not the one
// encoding of what it decodes to.
TEST(Utf8Decoding, AcceptsExactlyTheEncodingsOfWhatItDecodes) {
    size_t accepted = 0;
    Wide wide;
    Bytes again;
    auto check = [&](const Bytes& input) {
        bool valid = DecodeQuickly(input, &wide);
        // Every input here has at least one byte, so an accepted input that decoded to nothing
        // counts as non-canonical and fails the check.
        bool canonical = valid && !wide.empty() && Encode(wide, &again) && again == input;
        ASSERT_EQ(canonical, valid) << testing::PrintToString(input);
        accepted += valid;
    };
    // The list holds NUL, '/', the last ASCII byte, both sides of the continuation range 80–BF,
    // its inner splits 8F/90 and 9F/A0, and C0 and FF just past it.
    const uint8_t edges[] = {0x00, 0x2F, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    for (int a = 0; a < 256; a++) {
        check({(uint8_t)a});
        for (int b = 0; b < 256; b++) {
            check({(uint8_t)a, (uint8_t)b});
            // Longer inputs are tried only when the first byte is C0 or above. That gives
            // 64×256×11 three-byte inputs and eleven times as many four-byte ones.
            if (a < 0xC0) continue;
            for (uint8_t c : edges) {
                check({(uint8_t)a, (uint8_t)b, c});
                for (uint8_t d : edges) check({(uint8_t)a, (uint8_t)b, c, d});
            }
        }
    }
    // Without this floor, a decoder that refused everything would pass, since "canonical" would
    // then be false wherever "valid" is.
    EXPECT_GT(accepted, 2000u) << "the inputs hold valid sequences too";
}

TEST(Utf8Decoding, RefusesWhatDoesNotFitWithoutWritingPastTheBuffer) {
    bool valid;
    // A capacity of 3 fits "ab" and its NUL exactly.
    EXPECT_EQ(u"ab", Decode(BytesOf("ab"), &valid, 3));
    EXPECT_TRUE(valid);
    Decode(BytesOf("abc"), &valid, 3);
    EXPECT_FALSE(valid) << "no room for the NUL";
    // "a" plus a surrogate pair plus the NUL needs 4 units.
    Decode(BytesOf("a😀"), &valid, 3);
    EXPECT_FALSE(valid) << "no room for the second half of a pair";
    EXPECT_EQ(u"", Decode(BytesOf(""), &valid, 1));
    EXPECT_TRUE(valid) << "nothing but the NUL";
    Decode(BytesOf(""), &valid, 0);
    EXPECT_FALSE(valid) << "no room at all";
}

// ---- Which name counts ----

uint32_t Crc(const std::string& bytes) {
    // zlib's crc32 started from 0 gives the standard CRC-32 of the bytes.
    return (uint32_t)crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), (uInt)bytes.size());
}

// Writes the header as a little-endian 16-bit id and a 16-bit size, then the body. A declaredSize
// other than SIZE_MAX lets a case state a size that differs from the body, to make a field run
// past the end.
Bytes Subfield(uint16_t id, const Bytes& body, size_t declaredSize = SIZE_MAX) {
    size_t size = declaredSize == SIZE_MAX ? body.size() : declaredSize;
    Bytes field = {(uint8_t)id, (uint8_t)(id >> 8), (uint8_t)size, (uint8_t)(size >> 8)};
    field.insert(field.end(), body.begin(), body.end());
    return field;
}

// An Info-ZIP Unicode Path field: version, CRC-32 of the stored name, the UTF-8 name.
Bytes UnicodePath(const std::string& forStored, const std::string& utf8, uint8_t version = 1) {
    uint32_t crc = Crc(forStored);
    // The version byte, then the CRC in little-endian order, then the name with no terminator; the
    // subfield's size gives the name's length.
    Bytes body = {version, (uint8_t)crc, (uint8_t)(crc >> 8), (uint8_t)(crc >> 16), (uint8_t)(crc >> 24)};
    body.insert(body.end(), utf8.begin(), utf8.end());
    return Subfield(EXTRA_UNICODE_PATH, body);
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const Bytes TimeField = Subfield(0x5455, {1, 0, 0, 0, 0});   // an extended timestamp before it

struct ChoiceCase {
    const char* what;
    uint16_t flags;
    std::string stored;
    Bytes extra;
    EntryNameResult result;
    Wide wide;   // for ENTRY_NAME_UNICODE
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.what; }

const std::string Cp437Cafe = "caf\x82.txt";
const std::string Utf8Cafe = "café.txt";

// The rows set the order of decisions. Bit 11 decides first. Without it, only the first Unicode
// Path field counts, and only when its version is 1 and its CRC matches the stored name. A
// malformed walk falls back to the stored bytes, and a decoded name is still held to the safe-name
// rule and the 200-byte limit.
const ChoiceCase ChoiceCases[] = {
    {"bit 11: the stored bytes are UTF-8", FLAG_UTF8_NAME, "Кириллица/файл.txt", {}, ENTRY_NAME_UNICODE, u"Кириллица/файл.txt"},
    {"bit 11 wins over a Unicode Path field", FLAG_UTF8_NAME, Utf8Cafe, UnicodePath(Utf8Cafe, "other.txt"),
     ENTRY_NAME_UNICODE, u"café.txt"},
    {"bit 11 on bytes that are no UTF-8", FLAG_UTF8_NAME, "caf\xe9.txt", {}, ENTRY_NAME_UNSAFE, u""},
    {"no bit 11, no field: Latin-1 bytes stay bytes", 0, "caf\xe9.txt", {}, ENTRY_NAME_STORED, u""},
    {"no bit 11, no field: UTF-8 bytes stay bytes", 0, Utf8Cafe, TimeField, ENTRY_NAME_STORED, u""},
    {"the Unicode Path field of a code-page name", 0, Cp437Cafe, UnicodePath(Cp437Cafe, Utf8Cafe), ENTRY_NAME_UNICODE,
     u"café.txt"},
    {"the field after another subfield", 0, Cp437Cafe, Join({TimeField, UnicodePath(Cp437Cafe, "日本.txt")}),
     ENTRY_NAME_UNICODE, u"日本.txt"},
    {"the field's CRC is another name's", 0, Cp437Cafe, UnicodePath("renamed.txt", Utf8Cafe), ENTRY_NAME_STORED, u""},
    {"the field's version is 2", 0, Cp437Cafe, UnicodePath(Cp437Cafe, Utf8Cafe, 2), ENTRY_NAME_STORED, u""},
    {"the field too short for its CRC", 0, Cp437Cafe, Subfield(EXTRA_UNICODE_PATH, {1, 0, 0, 0}), ENTRY_NAME_STORED, u""},
    {"a subfield before it runs past the end", 0, Cp437Cafe,
     Join({Subfield(0x5455, {1}, 100), UnicodePath(Cp437Cafe, Utf8Cafe)}), ENTRY_NAME_STORED, u""},
    {"the field itself runs past the end", 0, Cp437Cafe, Subfield(EXTRA_UNICODE_PATH, {1, 2, 3}, 9), ENTRY_NAME_STORED, u""},
    {"the first field decides, not a later one", 0, Cp437Cafe,
     Join({UnicodePath("other", Utf8Cafe), UnicodePath(Cp437Cafe, Utf8Cafe)}), ENTRY_NAME_STORED, u""},
    {"three bytes left over after the last subfield", 0, Cp437Cafe, Join({UnicodePath(Cp437Cafe, Utf8Cafe), {1, 2, 3}}),
     ENTRY_NAME_UNICODE, u"café.txt"},
    {"a safe stored name whose field leaves the folder", 0, "x.txt", UnicodePath("x.txt", "../escaped.txt"),
     ENTRY_NAME_UNSAFE, u""},
    {"a field name that is no UTF-8", 0, "x.txt", UnicodePath("x.txt", "..\xc0\xafx"), ENTRY_NAME_UNSAFE, u""},
    {"an empty field name", 0, "x.txt", UnicodePath("x.txt", ""), ENTRY_NAME_UNSAFE, u""},
    {"a field name of 200 bytes", 0, "x.txt", UnicodePath("x.txt", std::string(196, 'u') + ".txt"), ENTRY_NAME_UNICODE,
     Wide(196, u'u') + u".txt"},
    {"a field name of 201 bytes", 0, "x.txt", UnicodePath("x.txt", std::string(197, 'u') + ".txt"), ENTRY_NAME_TOO_LONG,
     u""},
    {"an unsafe stored name", 0, "a/../../x", {}, ENTRY_NAME_UNSAFE, u""},
    {"a NUL inside the stored name", 0, std::string("a\0b", 3), {}, ENTRY_NAME_UNSAFE, u""},
};

class EntryNameChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(EntryNameChoice, Decides) {
    const ChoiceCase& c = GetParam();
    // The stored name gets an exact heap block with its NUL, so any read past it is caught.
    std::unique_ptr<char[]> stored(new char[c.stored.size() + 1]);
    std::copy(c.stored.begin(), c.stored.end(), stored.get());
    stored[c.stored.size()] = 0;
    // An empty extra gives a zero-length block, passed with a size of 0.
    std::unique_ptr<uint8_t[]> extra(new uint8_t[c.extra.size()]);
    std::copy(c.extra.begin(), c.extra.end(), extra.get());
    // The CRC of the stored bytes is computed here, and the Unicode Path field's CRC is compared
    // against it, as the "another name's" row shows.
    StoredEntryName entry = {c.flags, stored.get(), (uint32_t)c.stored.size(), extra.get(), (uint32_t)c.extra.size(),
                             Crc(c.stored)};
    // The result lives on the heap so that a write past the struct is caught.
    std::unique_ptr<DecidedEntryName> name(new DecidedEntryName);
    ASSERT_EQ(c.result, DecideEntryName(entry, name.get()));
    if (c.result == ENTRY_NAME_UNICODE) {
        EXPECT_EQ(c.wide, Wide(name->wide, name->wide + name->units));
        EXPECT_TRUE(name->decoded);
    }
    if (c.result == ENTRY_NAME_STORED) {
        // A result of ENTRY_NAME_STORED must leave no UTF-8 pointer set.
        EXPECT_EQ(nullptr, name->utf8);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, EntryNameChoice, testing::ValuesIn(ChoiceCases));

// ---- Hostile names, the table the Wine test unzips too ----

struct HostileName {
    std::string bytes;
    std::string what;
};
void PrintTo(const HostileName& c, std::ostream* os) { *os << c.what; }

// "BYTES"  what   (\xNN, \\ and \" inside the quotes)
std::vector<HostileName> ReadHostileNames() {
    std::ifstream file(HOSTILE_NAMES_FILE);
    // EXPECT rather than ASSERT: a missing file yields an empty table, which TableIsRead then
    // reports.
    EXPECT_TRUE(file.good()) << HOSTILE_NAMES_FILE;
    std::vector<HostileName> names;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        HostileName name;
        // Starting at 1 skips the opening quote, and the loop ends at the first quote that is not
        // escaped.
        size_t i = 1;
        for (; i < line.size() && line[i] != '"'; i++) {
            if (line[i] != '\\') {
                name.bytes += line[i];
            } else if (line[++i] == 'x') {
                name.bytes += (char)std::stoi(line.substr(i + 1, 2), nullptr, 16);
                i += 2;
            } else {
                name.bytes += line[i];
            }
        }
        // The description starts at the first non-space after the closing quote; for example,
        // "a\\b"  backslash gives the bytes a\b and the description "backslash".
        name.what = line.substr(line.find_first_not_of(' ', i + 1));
        names.push_back(name);
    }
    return names;
}

class HostileUtf8Name : public testing::TestWithParam<HostileName> {};

TEST_P(HostileUtf8Name, IsRefused) {
    const std::string& bytes = GetParam().bytes;
    std::unique_ptr<DecidedEntryName> name(new DecidedEntryName);
    StoredEntryName entry = {FLAG_UTF8_NAME, bytes.c_str(), (uint32_t)bytes.size(), nullptr, 0, Crc(bytes)};
    EXPECT_EQ(ENTRY_NAME_UNSAFE, DecideEntryName(entry, name.get()));
    // The same bytes as a code-page name, and as the Unicode Path field of a harmless one.
    Bytes field = UnicodePath("harmless.txt", bytes);
    // 12 is the byte length of "harmless.txt". The hostile bytes arrive only through the field,
    // whose CRC matches this name.
    StoredEntryName inField = {0, "harmless.txt", 12, field.data(), (uint32_t)field.size(), Crc("harmless.txt")};
    // The same result struct is reused for the second decision.
    EXPECT_EQ(ENTRY_NAME_UNSAFE, DecideEntryName(inField, name.get()));
}

// The table is read when the suite is instantiated, before any test runs.
INSTANTIATE_TEST_SUITE_P(Table, HostileUtf8Name, testing::ValuesIn(ReadHostileNames()));

TEST(HostileNames, TableIsRead) { EXPECT_FALSE(ReadHostileNames().empty()); }

// Look-alikes in ordinary use make no name unsafe by themselves.
TEST(EntryNameChoice, LookAlikesInsideOrdinaryNamesAreSafe) {
    for (const char* utf8 : {"2023／01.txt", "ｆｉｌｅ．ｔｘｔ", "price ¥100.txt", "a∕b∖c.txt", "COM¹x.txt", "…more.txt"}) {
        std::unique_ptr<DecidedEntryName> name(new DecidedEntryName);
        // strlen counts bytes, not characters, which is what the stored length needs.
        StoredEntryName entry = {FLAG_UTF8_NAME, utf8, (uint32_t)strlen(utf8), nullptr, 0, 0};
        EXPECT_EQ(ENTRY_NAME_UNICODE, DecideEntryName(entry, name.get())) << utf8;
    }
}

}  // namespace
