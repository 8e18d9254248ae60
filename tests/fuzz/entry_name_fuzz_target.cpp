// Fuzz target of the entry-name decision (format/entry_name.h): arbitrary flags, stored name,
// CRC and extra field. Every accepted UTF-8 name must be the one encoding of what it decoded to,
// well-formed UTF-16 without a NUL, and safe by the rule; every accepted stored name NUL-free and
// safe. The stored name and the extra field sit in heap blocks of exactly their size, so that
// AddressSanitizer catches any read past them.
//
// Input: flags (2 bytes), stored length (1), stored CRC (4), the stored name, the extra field.
// Built with ENTRY_NAME_FUZZ_REPLAY, a main runs the target over a few built-in inputs instead.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "format/entry_name.h"
#include "format/safe_name.h"

namespace {

void Check(bool condition, const char* what) {
    if (condition) return;
    fprintf(stderr, "entry name fuzz: %s\n", what);
    abort();
}

// UTF-16 to UTF-8, false on a lone surrogate or a NUL.
bool Encode(const uint16_t* wide, uint32_t units, std::string* out) {
    for (uint32_t i = 0; i < units; i++) {
        uint32_t c = wide[i];
        if (c == 0 || (c >= 0xDC00 && c <= 0xDFFF)) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == units || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        }
        if (c < 0x80) {
            *out += (char)c;
        } else if (c < 0x800) {
            *out += (char)(0xC0 | c >> 6);
            *out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out += (char)(0xE0 | c >> 12);
            *out += (char)(0x80 | (c >> 6 & 0x3F));
            *out += (char)(0x80 | (c & 0x3F));
        } else {
            *out += (char)(0xF0 | c >> 18);
            *out += (char)(0x80 | (c >> 12 & 0x3F));
            *out += (char)(0x80 | (c >> 6 & 0x3F));
            *out += (char)(0x80 | (c & 0x3F));
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    uint16_t flags = (uint16_t)(data[0] | data[1] << 8);
    size_t storedLength = data[2];
    uint32_t crc = (uint32_t)data[3] | (uint32_t)data[4] << 8 | (uint32_t)data[5] << 16 | (uint32_t)data[6] << 24;
    data += 7, size -= 7;
    if (storedLength > size) storedLength = size;
    std::unique_ptr<char[]> stored(new char[storedLength + 1]);
    memcpy(stored.get(), data, storedLength);
    stored[storedLength] = 0;
    size_t extraLength = size - storedLength;
    std::unique_ptr<uint8_t[]> extra(new uint8_t[extraLength]);
    memcpy(extra.get(), data + storedLength, extraLength);

    StoredEntryName entry = {flags, stored.get(), (uint32_t)storedLength, extra.get(), (uint32_t)extraLength, crc};
    std::unique_ptr<DecidedEntryName> name(new DecidedEntryName);
    EntryNameResult result = DecideEntryName(entry, name.get());
    if (result == ENTRY_NAME_STORED) {
        Check(memchr(stored.get(), 0, storedLength) == nullptr, "a stored name with a NUL was accepted");
        Check(IsSafeEntryName(stored.get()), "an unsafe stored name was accepted");
    } else if (result == ENTRY_NAME_UNICODE) {
        Check(name->decoded && name->units > 0 && name->units < ENTRY_NAME_UNITS, "decoded length");
        Check(name->wide[name->units] == 0, "the NUL after the name");
        std::string again;
        Check(Encode(name->wide, name->units, &again), "the decoded name is no well-formed UTF-16");
        Check(again == std::string((const char*)name->utf8, name->utf8Length), "accepted bytes are not the encoding of their decoding");
        Check(IsSafeEntryName(name->wide), "an unsafe UTF-8 name was accepted");
    } else {
        Check(result == ENTRY_NAME_UNSAFE || result == ENTRY_NAME_TOO_LONG, "an unknown result");
    }

    // The decoder alone, on the whole input, into a buffer of exactly one unit per byte and a NUL.
    std::unique_ptr<uint16_t[]> wide(new uint16_t[size + 1]);
    int32_t units = DecodeUtf8(data, (uint32_t)size, wide.get(), (uint32_t)size + 1);
    if (units >= 0) {
        std::string again;
        Check(Encode(wide.get(), (uint32_t)units, &again) && again == std::string((const char*)data, size),
              "accepted bytes are not the encoding of their decoding");
    }
    return 0;
}

#ifdef ENTRY_NAME_FUZZ_REPLAY
// The built-in inputs: a bit-11 name, a code-page name with a Unicode Path field whose CRC the
// input carries, hostile forms, and any files named on the command line.
int main(int argc, char** argv) {
    std::vector<std::string> inputs = {
        std::string("\x00\x08\x0a\x00\x00\x00\x00" "caf\xc3\xa9.txt", 17),
        std::string("\x00\x08\x05\x00\x00\x00\x00" "..\xc0\xafx", 12),
        std::string("\x00\x00\x04\x78\x56\x34\x12" "abcd" "\x75\x70\x0c\x00\x01\x78\x56\x34\x12" "\xef\xbc\x8f.txt", 27),
        std::string("\x00\x00\x04\x78\x56\x34\x12" "abcd" "\x75\x70\x0c\x00\x01\x78\x56\x34\x12" "\xe6\x97\xa5.txt", 27),
    };
    for (int i = 1; i < argc; i++) {
        FILE* file = fopen(argv[i], "rb");
        if (!file) return 1;
        std::string bytes;
        for (int c; (c = fgetc(file)) != EOF;) bytes += (char)c;
        fclose(file);
        inputs.push_back(bytes);
    }
    for (const std::string& input : inputs) LLVMFuzzerTestOneInput((const uint8_t*)input.data(), input.size());
    printf("%zu inputs passed\n", inputs.size());
    return 0;
}
#endif
