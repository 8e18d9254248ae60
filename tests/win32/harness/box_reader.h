// Reading and pressing the dialog boxes of a process from outside their code, the way a person
// would: find the window, read its title, texts, buttons and icon, click a button.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace winetest {

struct BoxButton {
    int id;
    std::string text;
};

// What one box showed, and what was done with it.
struct BoxSeen {
    std::string title;
    std::string text;                // texts of its static controls, joined by '\n'
    std::vector<BoxButton> buttons;  // visible buttons, in window order
    // "error", "question", "warning", "information" (identified only for boxes of the own
    // process), "icon" (some icon, of another process), or "none".
    std::string icon;
    int pressed = 0;                 // id of the button pressed
    bool expected = true;            // matched the script
};

// Visible top-level dialog windows (class #32770) of process pid.
std::vector<HWND> FindDialogs(DWORD pid);
BoxSeen ReadBox(HWND box);
// Clicks control id of box, as a click does (WM_COMMAND with BN_CLICKED, posted).
void PressButton(HWND box, int id);
// IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY, IDIGNORE for "ok", "cancel", "yes", "no",
// "abort", "retry", "ignore" (any case); a number stands for itself; 0 when unknown.
int ButtonId(const std::string& name);
// The name of a button id as ButtonId reads it ("ok", ...), or the number.
std::string ButtonName(int id);
// The button that ends a box without agreeing to anything: Cancel, else No, else the first.
int DefaultButton(const BoxSeen& box);

// Shown as one line: [title] text {buttons} icon -> pressed.
std::string Describe(const BoxSeen& box);

}  // namespace winetest
