// Test-side reader of in-memory dialog templates (non-extended DLGTEMPLATE), written apart from
// the generator so that a fault in one is not mirrored by the other.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ReadItem {
    uint32_t style, exStyle;
    int16_t x, y, cx, cy;
    uint16_t id;
    uint16_t classAtom;     // 0x80 BUTTON, 0x81 EDIT, 0x82 STATIC; 0 when named
    std::string className;  // the class name when not an atom
    std::string text;
    uint16_t creationDataSize;
    size_t offset;          // where the item starts, from the template's first byte
};

struct ReadTemplate {
    uint32_t style, exStyle;
    uint16_t itemCount;
    int16_t x, y, cx, cy;
    uint16_t menu, windowClass;
    std::string title;
    uint16_t fontPoints;
    std::string fontFace;
    std::vector<ReadItem> items;
    size_t length;  // bytes up to the end of the last item
};

// Walks the template at bytes[0..size). Fails the current test (and returns what it has) when
// the template runs past size or holds a string that is not plain ASCII in UTF-16.
ReadTemplate ReadDialogTemplate(const uint8_t* bytes, size_t size);
