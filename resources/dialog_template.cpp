// Serialises a dialog description into a DLGTEMPLATE (layout in dialog_template.h).
#include "resources/dialog_template.h"

namespace {

// Writes the low byte first, so 0x1234 becomes 34 12, the little-endian order the template needs.
void PutWord(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back((uint8_t)value);
    out.push_back((uint8_t)(value >> 8));
}

void PutDword(std::vector<uint8_t>& out, uint32_t value) {
    PutWord(out, (uint16_t)value);
    PutWord(out, (uint16_t)(value >> 16));
}

// Each byte is zero-extended to one UTF-16 unit, and the loop goes through unsigned char so no
// byte sign-extends; "OK" becomes 4F 00 4B 00 00 00.
void PutString(std::vector<uint8_t>& out, const std::string& text) {
    for (unsigned char c : text) PutWord(out, c);
    PutWord(out, 0);
}

void PutRect(std::vector<uint8_t>& out, int16_t x, int16_t y, int16_t cx, int16_t cy) {
    PutWord(out, (uint16_t)x);
    PutWord(out, (uint16_t)y);
    PutWord(out, (uint16_t)cx);
    PutWord(out, (uint16_t)cy);
}

}  // namespace

std::vector<uint8_t> BuildDialogTemplate(const DialogDescription& dialog) {
    std::vector<uint8_t> out;
    PutDword(out, dialog.style);
    PutDword(out, dialog.exStyle);
    // The count is cut to 16 bits; ReadDialogDescription refuses more than 0xFFFF items, so
    // nothing is lost.
    PutWord(out, (uint16_t)dialog.items.size());
    PutRect(out, dialog.x, dialog.y, dialog.cx, dialog.cy);
    PutWord(out, 0);  // menu
    PutWord(out, 0);  // window class
    PutString(out, dialog.title);
    if (dialog.hasFont) {
        PutWord(out, dialog.fontPoints);
        PutString(out, dialog.fontFace);
    }
    for (const DialogItem& item : dialog.items) {
        while (out.size() % 4 != 0) out.push_back(0);
        PutDword(out, item.style);
        PutDword(out, item.exStyle);
        PutRect(out, item.x, item.y, item.cx, item.cy);
        PutWord(out, item.id);
        if (item.classAtom != 0) {
            PutWord(out, 0xFFFF);
            PutWord(out, item.classAtom);
        } else {
            PutString(out, item.className);
        }
        PutString(out, item.text);
        PutWord(out, 0);  // creation data
    }
    return out;
}
