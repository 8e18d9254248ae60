// Walks a DLGTEMPLATE field by field (see dialog_template_reader.h).
#include "dialog_template_reader.h"

#include <gtest/gtest.h>

namespace {

// Reads little-endian 16- and 32-bit units from the template, checking each read against size.
// After the first overrun it reports once and sets failed, and every later Word returns 0. The
// caller moves at directly for alignment and for skipping data, and those moves are not checked;
// the next read catches them.
struct Cursor {
    const uint8_t* bytes;
    size_t size;
    size_t at = 0;
    bool failed = false;

    uint16_t Word() {
        if (at + 2 > size) {
            if (!failed) ADD_FAILURE() << "template runs past its " << size << " bytes";
            failed = true;
            return 0;
        }
        // The low byte comes first, so the bytes 0x34 0x12 give 0x1234.
        uint16_t value = (uint16_t)(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return value;
    }
    uint32_t Dword() {
        // The low word is read in its own statement so that it is read first; inside a single
        // expression the order of the two Word calls would be unspecified.
        uint32_t low = Word();
        return low | (uint32_t)Word() << 16;
    }
    int16_t Short() { return (int16_t)Word(); }
    // A UTF-16 string up to its 0x0000; every unit must be ASCII.
    std::string String() {
        std::string text;
        // The loop stops at the 0x0000 terminator or after an overrun; a failed Word also returns
        // 0, which ends it.
        for (uint16_t unit = Word(); unit != 0 && !failed; unit = Word()) {
            EXPECT_LT(unit, 0x80) << "non-ASCII unit in a template string at " << at - 2;
            text += (char)unit;
        }
        return text;
    }
};

}  // namespace

ReadTemplate ReadDialogTemplate(const uint8_t* bytes, size_t size) {
    Cursor in{bytes, size};
    ReadTemplate t{};
    t.style = in.Dword();
    t.exStyle = in.Dword();
    t.itemCount = in.Word();
    t.x = in.Short();
    t.y = in.Short();
    t.cx = in.Short();
    t.cy = in.Short();
    t.menu = in.Word();
    t.windowClass = in.Word();
    t.title = in.String();
    // The point size and face name follow the title only when this style bit is set.
    if (t.style & 0x40) {  // DS_SETFONT
        t.fontPoints = in.Word();
        t.fontFace = in.String();
    }
    for (uint16_t i = 0; i < t.itemCount && !in.failed; ++i) {
        // Each item starts on a 4-byte boundary from the template's first byte, so at 0x2E rounds
        // up to 0x30 and 0x30 stays 0x30.
        in.at = (in.at + 3) & ~size_t{3};
        ReadItem item{};
        item.offset = in.at;
        item.style = in.Dword();
        item.exStyle = in.Dword();
        item.x = in.Short();
        item.y = in.Short();
        item.cx = in.Short();
        item.cy = in.Short();
        item.id = in.Word();
        uint16_t first = in.Word();
        // A first word of 0xFFFF means a predefined class atom follows; otherwise that word was
        // already the first unit of a class name, so the cursor steps back and reads the name as a
        // string.
        if (first == 0xFFFF) {
            item.classAtom = in.Word();
        } else {
            in.at -= 2;
            item.className = in.String();
        }
        item.text = in.String();
        item.creationDataSize = in.Word();
        // The creation data is skipped without being read, and length counts those bytes.
        in.at += item.creationDataSize;
        t.items.push_back(item);
    }
    t.length = in.at;
    return t;
}
