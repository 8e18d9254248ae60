// Format notes: every block of VS_VERSIONINFO is wLength (the whole block with its children),
// wValueLength (bytes of a binary value, characters of a text value, NUL included), wType (0
// binary, 1 text), the key in UTF-16 with its NUL, padding to 4 bytes, the value, padding to 4
// bytes, then the children. Windows reads VS_FIXEDFILEINFO as the root's value and looks strings
// up as \StringFileInfo\040904B0\KEY, the table named by \VarFileInfo\Translation.
#include "builder/image/version_resource.h"

#include <algorithm>
#include <cstdint>

#include "builder/common/build_error.h"
#include "builder/common/utf8_text.h"

namespace {

const char* const kKeys[] = {"FileDescription", "ProductName", "CompanyName", "FileVersion", "ProductVersion", "LegalCopyright"};
const char* const kStringTable = "040904B0";  // US English, Unicode
const uint32_t kTranslation = 0x04B00409;     // the same as language and code page words
const uint32_t kFixedSignature = 0xFEEF04BD, kFixedStructVersion = 0x00010000;
const uint32_t kFileFlagsMask = 0x3F, kOsNtWindows32 = 0x00040004, kTypeApp = 1;

void pad4(Bytes& out) {
    while (out.size() % 4) out.push_back(0);
}

void appendUtf16(Bytes& out, const std::u16string& text) {
    for (char16_t c : text) append16(out, uint16_t(c));
    append16(out, 0);
}

std::u16string ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// One block: header, key, value, children. valueLength counts bytes (binary) or characters (text).
Bytes block(const std::u16string& key, const Bytes& value, uint16_t valueLength, bool text, const Bytes& children) {
    Bytes out(6, 0);
    appendUtf16(out, key);
    pad4(out);
    appendBytes(out, value);
    if (!children.empty()) pad4(out);
    appendBytes(out, children);
    put16(&out[0], uint16_t(out.size()));
    put16(&out[2], valueLength);
    put16(&out[4], text ? 1 : 0);
    return out;
}

// "1.2.3.4" into the two 32-bit halves of VS_FIXEDFILEINFO (missing parts are 0); false when it
// is not one to four numbers of at most 65535.
bool parseVersionNumbers(const std::string& text, uint32_t& high, uint32_t& low) {
    uint32_t parts[4] = {0, 0, 0, 0};
    size_t count = 0, i = 0;
    while (true) {
        size_t start = i;
        uint32_t value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 6) value = value * 10 + uint32_t(text[i++] - '0');
        if (i == start || value > 0xFFFF || count == 4) return false;
        parts[count++] = value;
        if (i == text.size()) break;
        if (text[i++] != '.') return false;
    }
    high = parts[0] << 16 | parts[1];
    low = parts[2] << 16 | parts[3];
    return true;
}

}  // namespace

VersionStrings parseVersionInfo(const std::string& text) {
    VersionStrings out;
    std::string item;
    auto finish = [&] {
        size_t eq = item.find('=');
        if (eq == std::string::npos) throw UsageError("--version-info: '" + item + "' is not KEY=VALUE");
        std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
            throw UsageError("--version-info: unknown key '" + key +
                             "' (FileDescription, ProductName, CompanyName, FileVersion, ProductVersion, LegalCopyright)");
        for (const auto& [seen, ignored] : out)
            if (seen == key) throw UsageError("--version-info: " + key + " given twice");
        if (value.empty()) throw UsageError("--version-info: " + key + " has no value");
        if (!isValidUtf8(value)) throw UsageError("--version-info: the value of " + key + " is not UTF-8");
        uint32_t high, low;
        if ((key == "FileVersion" || key == "ProductVersion") && !parseVersionNumbers(value, high, low))
            throw UsageError("--version-info: " + key + " '" + value + "' is not one to four numbers up to 65535 (1.2.3.4)");
        out.emplace_back(key, value);
        item.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == ',' || text[i + 1] == '\\'))
            item += text[++i];
        else if (text[i] == ',')
            finish();
        else
            item += text[i];
    }
    finish();
    return out;
}

Bytes versionResource(const VersionStrings& strings) {
    uint32_t fileHigh = 0, fileLow = 0, productHigh = 0, productLow = 0;
    Bytes table;
    for (const auto& [key, value] : strings) {
        if (key == "FileVersion") parseVersionNumbers(value, fileHigh, fileLow);
        if (key == "ProductVersion") parseVersionNumbers(value, productHigh, productLow);
        std::u16string wide;
        utf8ToUtf16(value, wide);
        Bytes valueBytes;
        appendUtf16(valueBytes, wide);
        pad4(table);
        appendBytes(table, block(ascii(key.c_str()), valueBytes, uint16_t(wide.size() + 1), true, Bytes()));
    }
    Bytes stringFileInfo = block(u"StringFileInfo", Bytes(), 0, true, block(ascii(kStringTable), Bytes(), 0, true, table));

    Bytes translation;
    append32(translation, kTranslation);
    Bytes varFileInfo = block(u"VarFileInfo", Bytes(), 0, true, block(u"Translation", translation, 4, false, Bytes()));

    Bytes fixed;
    for (uint32_t v : {kFixedSignature, kFixedStructVersion, fileHigh, fileLow, productHigh, productLow, kFileFlagsMask, 0u,
                       kOsNtWindows32, kTypeApp, 0u, 0u, 0u})
        append32(fixed, v);
    Bytes children = stringFileInfo;
    pad4(children);
    appendBytes(children, varFileInfo);
    return block(u"VS_VERSION_INFO", fixed, uint16_t(fixed.size()), false, children);
}
