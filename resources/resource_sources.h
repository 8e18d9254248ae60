// Readers of the plain resource files: the message catalogue (messages.txt) and the dialog
// descriptions (main_dialog.txt, password_dialog.txt). Both forms are line based: a "#" outside
// quotes starts a comment, texts are quoted and use the escapes \n, \", \\ and \xNN.
// Every fault is reported as a ResourceSourceError naming the file and line.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct ResourceSourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One control of a dialog. classAtom is 0x80 (BUTTON), 0x81 (EDIT) or 0x82 (STATIC), or 0 when
// the class is given by name in className.
struct DialogItem {
    uint16_t id = 0;
    uint16_t classAtom = 0;
    std::string className;
    std::string text;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
};

struct DialogDescription {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    bool hasFont = false;
    uint16_t fontPoints = 0;
    std::string fontFace;
    std::string title;
    std::vector<DialogItem> items;
};

// Decodes the escapes of a quoted text (without its quotes). Refuses unknown escapes, NUL bytes
// and bytes above 0x7F. where names the place for the error text.
std::string UnescapeText(const std::string& quoted, const std::string& where);

// Reads the catalogue: exactly `count` entries numbered 0..count-1 in order.
std::vector<std::string> ReadCatalogueTexts(const std::string& path, int count);

// Reads a dialog description. The font line must be present exactly when the style has
// DS_SETFONT, since the template holds the font fields only then.
DialogDescription ReadDialogDescription(const std::string& path);
