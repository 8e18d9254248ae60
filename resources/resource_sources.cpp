// Readers of the plain resource files (see resource_sources.h for the forms).
#include "resources/resource_sources.h"

#include <cctype>
#include <fstream>
#include <limits>

namespace {

// The DS_SETFONT style bit. ReadDialogDescription uses it to require a font line exactly when the
// template will hold the font fields.
constexpr uint32_t DS_SETFONT_BIT = 0x40;

// quoted tells a quoted text from a bare word: Number refuses a quoted "12", and Text refuses a
// bare word.
struct Token {
    std::string text;
    bool quoted = false;
};

std::string Place(const std::string& path, int line) { return path + ":" + std::to_string(line); }

// Every fault ends the reading with one ResourceSourceError of the form "path:line: reason";
// callers rely on it never returning.
[[noreturn]] void Fail(const std::string& where, const std::string& why) {
    throw ResourceSourceError(where + ": " + why);
}

// Splits one line into words and quoted texts (quotes kept out, escapes left for UnescapeText);
// stops at a "#" outside quotes.
std::vector<Token> Tokenize(const std::string& line, const std::string& where) {
    std::vector<Token> tokens;
    size_t i = 0;
    // Spaces, tabs and the '\r' left by CRLF line ends only separate tokens, so files with either
    // line end read alike.
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
        if (c == '#') break;
        Token token;
        if (c == '"') {
            token.quoted = true;
            ++i;
            while (i < line.size() && line[i] != '"') {
                // A backslash is copied together with the character after it, so an escaped quote
                // does not close the text: "a\"b" gives the token a\"b, which UnescapeText decodes
                // later.
                if (line[i] == '\\' && i + 1 < line.size()) token.text += line[i++];
                token.text += line[i++];
            }
            if (i >= line.size()) Fail(where, "text without its closing quote");
            ++i;
        } else {
            // A bare word ends at whitespace, '#' or '"', so abc"x" yields the word abc and the
            // quoted text x.
            while (i < line.size() && !std::isspace((unsigned char)line[i]) && line[i] != '#' &&
                   line[i] != '"')
                token.text += line[i++];
        }
        tokens.push_back(token);
    }
    return tokens;
}

// Reads every line of a file as tokens; blank and comment-only lines are dropped.
struct SourceLine {
    int number;
    std::vector<Token> tokens;
};

std::vector<SourceLine> ReadLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw ResourceSourceError(path + ": cannot be read");
    std::vector<SourceLine> lines;
    std::string line;
    // Numbers count every physical line from 1, dropped ones included, so each reported place
    // matches the file.
    for (int number = 1; std::getline(file, line); ++number) {
        std::vector<Token> tokens = Tokenize(line, Place(path, number));
        if (!tokens.empty()) lines.push_back({number, tokens});
    }
    return lines;
}

// A number in decimal or, with 0x, in hexadecimal, optionally negative, within [low, high].
long long Number(const Token& token, long long low, long long high, const std::string& where,
                 const char* what) {
    if (token.quoted || token.text.empty()) Fail(where, std::string("expected a number for ") + what);
    size_t used = 0;
    long long value = 0;
    try {
        // Base 0 takes decimal, 0x hexadecimal and, with a leading 0, octal, so "010" reads as 8.
        // An overflow throws and is caught, and then reported as a bad number, not as out of
        // range.
        value = std::stoll(token.text, &used, 0);
    } catch (const std::exception&) {
        used = 0;
    }
    // The whole token must be used: in "12ab" std::stoll stops after 2 characters, so the token is
    // refused.
    if (used != token.text.size()) Fail(where, std::string("bad number for ") + what + ": " + token.text);
    // The range check comes after parsing, so a coordinate "40000" parses and then fails against
    // the int16_t limit 32767.
    if (value < low || value > high) Fail(where, std::string(what) + " out of range: " + token.text);
    return value;
}

int16_t Coordinate(const Token& token, const std::string& where, const char* what) {
    return (int16_t)Number(token, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(),
                           where, what);
}

uint32_t Dword(const Token& token, const std::string& where, const char* what) {
    // Negative values are refused, so "-1" cannot stand for 0xFFFFFFFF.
    return (uint32_t)Number(token, 0, 0xFFFFFFFFLL, where, what);
}

std::string Text(const Token& token, const std::string& where) {
    if (!token.quoted) Fail(where, "expected a quoted text, found " + token.text);
    return UnescapeText(token.text, where);
}

// count includes the keyword itself, so the message names count - 1 values. tokens[0] always
// exists because ReadLines drops empty lines.
void ExpectCount(const SourceLine& line, size_t count, const std::string& where) {
    if (line.tokens.size() != count)
        Fail(where, "'" + line.tokens[0].text + "' takes " + std::to_string(count - 1) + " values");
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The form is: item ID CLASS X Y CX CY STYLE "TEXT", nine tokens. exStyle stays 0 because the form
// has no field for it.
DialogItem ReadItem(const SourceLine& line, const std::string& where) {
    ExpectCount(line, 9, where);
    const std::vector<Token>& t = line.tokens;
    DialogItem item;
    item.id = (uint16_t)Number(t[1], 0, 0xFFFF, where, "id");
    // A quoted class leaves classAtom at 0, so BuildDialogTemplate writes the name instead of an
    // atom.
    if (t[2].quoted) {
        item.className = UnescapeText(t[2].text, where);
        if (item.className.empty()) Fail(where, "empty class name");
    } else if (t[2].text == "BUTTON") {
        item.classAtom = 0x80;
    } else if (t[2].text == "EDIT") {
        item.classAtom = 0x81;
    } else if (t[2].text == "STATIC") {
        item.classAtom = 0x82;
    } else {
        Fail(where, "unknown class " + t[2].text + " (BUTTON, EDIT, STATIC or a quoted name)");
    }
    item.x = Coordinate(t[3], where, "x");
    item.y = Coordinate(t[4], where, "y");
    item.cx = Coordinate(t[5], where, "cx");
    item.cy = Coordinate(t[6], where, "cy");
    item.style = Dword(t[7], where, "style");
    item.text = Text(t[8], where);
    return item;
}

}  // namespace

std::string UnescapeText(const std::string& quoted, const std::string& where) {
    std::string out;
    for (size_t i = 0; i < quoted.size(); ++i) {
        unsigned char c = (unsigned char)quoted[i];
        if (c != '\\') {
            // A raw byte outside printable ASCII, a tab among them, is refused; such bytes can
            // enter only through \xNN, within 01 to 7F.
            if (c < 0x20 || c > 0x7E) Fail(where, "only printable ASCII may stand in a text; use \\xNN");
            out += (char)c;
            continue;
        }
        if (++i >= quoted.size()) Fail(where, "text ends in a lone backslash");
        char e = quoted[i];
        if (e == 'n') {
            out += '\n';
        } else if (e == '"' || e == '\\') {
            out += e;
        } else if (e == 'x') {
            // The index is checked before each digit is read, so "\x4" at the end of a text fails
            // instead of reading past it.
            int high = i + 1 < quoted.size() ? HexDigit(quoted[i + 1]) : -1;
            int low = i + 2 < quoted.size() ? HexDigit(quoted[i + 2]) : -1;
            if (high < 0 || low < 0) Fail(where, "\\x takes exactly two hexadecimal digits");
            int value = high * 16 + low;
            // NUL would end the text early; bytes above 0x7F would change in the OEM-to-ANSI step.
            if (value == 0 || value > 0x7F) Fail(where, "\\x value must be 01..7F");
            out += (char)value;
            // The two digits are skipped here, and the loop's ++i then moves to the character
            // after them.
            i += 2;
        } else {
            Fail(where, std::string("unknown escape \\") + e);
        }
    }
    return out;
}

std::vector<std::string> ReadCatalogueTexts(const std::string& path, int count) {
    std::vector<std::string> texts;
    for (const SourceLine& line : ReadLines(path)) {
        std::string where = Place(path, line.number);
        if (line.tokens.size() != 2) Fail(where, "expected: NUMBER \"TEXT\"");
        // The number is first checked against 0..count-1 and then must equal the next index. After
        // entries 0 and 1, a line numbered 3, or a repeated 1, fails.
        long long number = Number(line.tokens[0], 0, count - 1, where, "message number");
        if (number != (long long)texts.size())
            Fail(where, "message " + std::to_string(number) + " where " + std::to_string(texts.size()) +
                            " was expected: entries must be listed once each, in order");
        texts.push_back(Text(line.tokens[1], where));
    }
    // A file that stops early, for example after 50 of 53 entries, is refused only once every line
    // has been read.
    if ((int)texts.size() != count)
        throw ResourceSourceError(path + ": " + std::to_string(texts.size()) + " entries, " +
                                  std::to_string(count) + " needed");
    return texts;
}

DialogDescription ReadDialogDescription(const std::string& path) {
    DialogDescription dialog;
    // Only style, position and size are required; exstyle, font and title default to 0 or empty. A
    // repeated keyword overwrites the earlier value, while items accumulate in file order, which
    // becomes the template's item order.
    bool seenStyle = false, seenPosition = false, seenSize = false;
    for (const SourceLine& line : ReadLines(path)) {
        std::string where = Place(path, line.number);
        const std::vector<Token>& t = line.tokens;
        const std::string& key = t[0].text;
        if (t[0].quoted) Fail(where, "a line starts with a keyword");
        if (key == "style") {
            ExpectCount(line, 2, where);
            dialog.style = Dword(t[1], where, "style");
            seenStyle = true;
        } else if (key == "exstyle") {
            ExpectCount(line, 2, where);
            dialog.exStyle = Dword(t[1], where, "exstyle");
        } else if (key == "position") {
            ExpectCount(line, 3, where);
            dialog.x = Coordinate(t[1], where, "x");
            dialog.y = Coordinate(t[2], where, "y");
            seenPosition = true;
        } else if (key == "size") {
            ExpectCount(line, 3, where);
            dialog.cx = Coordinate(t[1], where, "cx");
            dialog.cy = Coordinate(t[2], where, "cy");
            seenSize = true;
        } else if (key == "font") {
            ExpectCount(line, 3, where);
            dialog.hasFont = true;
            // The point size must be from 1 to 0xFFFF.
            dialog.fontPoints = (uint16_t)Number(t[1], 1, 0xFFFF, where, "font size");
            dialog.fontFace = Text(t[2], where);
        } else if (key == "title") {
            ExpectCount(line, 2, where);
            dialog.title = Text(t[1], where);
        } else if (key == "item") {
            dialog.items.push_back(ReadItem(line, where));
        } else {
            Fail(where, "unknown keyword " + key);
        }
    }
    if (!seenStyle || !seenPosition || !seenSize)
        throw ResourceSourceError(path + ": style, position and size are required");
    // Style 0x80C800C8 has the 0x40 bit set (0xC8 & 0x40), so such a dialog must have a font line,
    // and a font line without that bit is refused.
    if (dialog.hasFont != ((dialog.style & DS_SETFONT_BIT) != 0))
        throw ResourceSourceError(path + ": a font line belongs exactly to a style with DS_SETFONT (0x40)");
    // This keeps the item count within the template's WORD field.
    if (dialog.items.size() > 0xFFFF) throw ResourceSourceError(path + ": too many items");
    return dialog;
}
