// Box reading for the test harness. Message boxes are dialogs of class #32770 whose text is a
// static control and whose icon is a static control with SS_ICON; the unused buttons are hidden
// or destroyed, so only visible buttons count.
#include "tests/win32/harness/box_reader.h"

#include <cctype>
#include <cstdlib>

namespace winetest {
namespace {

// Carries the wanted process id into CollectDialog through the LPARAM of EnumWindows, and gathers
// the matching windows.
struct Search {
    DWORD pid;
    std::vector<HWND> found;
};

// Called once per top-level window and always returns TRUE, so the enumeration never stops early.
// It keeps only visible windows of the wanted process whose class is exactly "#32770".
BOOL CALLBACK CollectDialog(HWND window, LPARAM context) {
    Search* search = reinterpret_cast<Search*>(context);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->pid || !IsWindowVisible(window)) return TRUE;
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    if (std::string(className) == "#32770") search->found.push_back(window);
    return TRUE;
}

// The buffer has room for the terminating null, then shrinks to what GetWindowTextA actually
// copied. A failed read gives "". For example, length 5 gives a 6-char buffer, n = 5, and "Hello".
std::string WindowText(HWND window) {
    int length = GetWindowTextLengthA(window);
    std::string text(length + 1, '\0');
    int n = GetWindowTextA(window, &text[0], length + 1);
    text.resize(n > 0 ? n : 0);
    return text;
}

// Compares the control's handle with the shared system icons. A box of another process yields
// "icon" without any comparison, since its handles mean nothing here.
std::string IconKind(HWND iconControl, DWORD boxPid) {
    if (boxPid != GetCurrentProcessId()) return "icon";  // icon handles are per process
    HICON icon = reinterpret_cast<HICON>(SendMessageA(iconControl, STM_GETICON, 0, 0));
    if (icon == LoadIconA(nullptr, IDI_HAND)) return "error";
    if (icon == LoadIconA(nullptr, IDI_QUESTION)) return "question";
    if (icon == LoadIconA(nullptr, IDI_EXCLAMATION)) return "warning";
    if (icon == LoadIconA(nullptr, IDI_ASTERISK)) return "information";
    return "icon";
}

// Passes the box being filled, and the process that owns it, into ReadChild.
struct Reading {
    BoxSeen* box;
    DWORD pid;
};

// EnumChildWindows also reaches nested children, and hidden ones are skipped. The class name is
// lowered so that "Static" and "Button" match in any case.
BOOL CALLBACK ReadChild(HWND child, LPARAM context) {
    Reading* reading = reinterpret_cast<Reading*>(context);
    if (!IsWindowVisible(child)) return TRUE;
    char className[64] = "";
    GetClassNameA(child, className, sizeof className);
    std::string kind = className;
    for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    LONG style = GetWindowLongA(child, GWL_STYLE);
    if (kind == "static") {
        // An icon static never adds to the text. An empty one leaves icon at "none".
        if ((style & SS_TYPEMASK) == SS_ICON) {
            if (SendMessageA(child, STM_GETICON, 0, 0)) reading->box->icon = IconKind(child, reading->pid);
            return TRUE;
        }
        std::string text = WindowText(child);
        // Empty statics are skipped so no stray '\n' appears. For example, "Disk full" and
        // "Retry?" become "Disk full\nRetry?".
        if (text.empty()) return TRUE;
        if (!reading->box->text.empty()) reading->box->text += '\n';
        reading->box->text += text;
    } else if (kind == "button") {
        // Any visible control of class button counts, in enumeration order.
        reading->box->buttons.push_back({GetDlgCtrlID(child), WindowText(child)});
    }
    return TRUE;
}

}  // namespace

std::vector<HWND> FindDialogs(DWORD pid) {
    Search search{pid, {}};
    EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The owner's process id decides whether IconKind can name the icon.
BoxSeen ReadBox(HWND window) {
    BoxSeen box;
    box.title = WindowText(window);
    box.icon = "none";
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    Reading reading{&box, pid};
    EnumChildWindows(window, ReadChild, reinterpret_cast<LPARAM>(&reading));
    return box;
}

// Posted rather than sent, so the caller does not wait on the box's handler. A missing control
// still gets the message, with a null lParam.
void PressButton(HWND box, int id) {
    HWND button = GetDlgItem(box, id);
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

namespace {
// One table serves both directions, ButtonId and ButtonName.
const struct {
    const char* name;
    int id;
} ButtonNames[] = {
    {"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO},
    {"abort", IDABORT}, {"retry", IDRETRY}, {"ignore", IDIGNORE},
};
}  // namespace

// Names match in any case. Otherwise strtol with base 0 takes decimal, 0x hex or leading-0 octal,
// and the whole string must be consumed. So "0x10" gives 16, "12a" gives 0, and "" gives 0.
int ButtonId(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& button : ButtonNames)
        if (lower == button.name) return button.id;
    char* end = nullptr;
    long id = std::strtol(name.c_str(), &end, 0);
    return !name.empty() && *end == 0 ? static_cast<int>(id) : 0;
}

// Ids outside the table come back as decimal, so 1001 gives "1001".
std::string ButtonName(int id) {
    for (const auto& button : ButtonNames)
        if (id == button.id) return button.name;
    return std::to_string(id);
}

// Cancel wins over No wherever it stands. Yes/No/Cancel gives IDCANCEL, Yes/No gives IDNO, OK
// alone gives IDOK, and no buttons gives IDCANCEL.
int DefaultButton(const BoxSeen& box) {
    for (int wanted : {IDCANCEL, IDNO})
        for (const BoxButton& button : box.buttons)
            if (button.id == wanted) return wanted;
    return box.buttons.empty() ? IDCANCEL : box.buttons.front().id;
}

// For example: [Setup] "Disk full" {OK} icon error -> ok.
std::string Describe(const BoxSeen& box) {
    std::string line = "[" + box.title + "] \"" + box.text + "\" {";
    for (size_t i = 0; i < box.buttons.size(); ++i) line += (i ? "," : "") + box.buttons[i].text;
    line += "} icon " + box.icon;
    if (box.pressed) line += " -> " + ButtonName(box.pressed);
    if (!box.expected) line += " (unexpected)";
    return line;
}

}  // namespace winetest
