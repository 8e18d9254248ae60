// uidriver: drives a self-extractor's dialogs from outside, the way a person would, and prints
// what it sees. It reads a script from stdin, one command per line, and writes one line per
// observation to stdout, so the test that wrote the script compares plain text.
//
//   env NAME=VALUE | unenv NAME   change the environment the program will inherit
//   launch COMMAND LINE           start the program (the rest of the line, as given)
//   main                          wait for the main dialog; it becomes the current dialog; prints its title
//   dialog TITLE                  wait for a dialog with exactly this title; it becomes the current dialog
//   read ID                       "ID: text" of a control of the current dialog
//   state ID                      "ID: exists= visible= enabled= checked="
//   focus                         "focus: ID" of the control that has the keyboard focus (0: none)
//   set ID TEXT                   put TEXT into a control (the rest of the line; may be empty)
//   click ID                      press a button (posted, so a long command does not block us)
//   box BUTTON                    wait for a message box, print "box: title | text", press BUTTON (an id)
//   quiet MS                      for MS milliseconds no message box may appear
//   exit                          wait for the program to end; prints "exit: code"
//   watch ID                      from now on note whether control ID of the main dialog is ever visible
//   watched                       "watched ID: seen=0|1"
//   pixels ID                     colour census of a control as it is on the screen (see PrintPixels)
//   treepick N                    in the open folder browser, select child N (from 0) of the root
//   movebox X Y                   move the open message box (to uncover what it hides)
//   register COMMAND | unregister the archiver's open command in HKCR\brovik\shell\open\command
//   key VK down|up                press or release a key (SendInput), e.g. key 16 down for Shift
//   shot UNIXPATH                 screenshot of the whole screen into a PNG file (imagemagick)
//   sleep MS
//
// Every wait ends after a deadline; a failed command prints "FAIL: ..." and ends the program it
// started, so a broken stub never hangs the test.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const DWORD DEADLINE_MS = 20000;
const DWORD POLL_MS = 5;
const char ArchiverKey[] = "brovik\\shell\\open\\command";

PROCESS_INFORMATION Child;
HWND Current;       // the dialog commands act on
HWND MainDialog;    // the program's main dialog, once seen
int WatchedId;
bool WatchedSeen;

[[noreturn]] void Fail(const std::string& what) {
    std::printf("FAIL: %s\n", what.c_str());
    std::fflush(stdout);
    if (Child.hProcess) TerminateProcess(Child.hProcess, 99);
    std::exit(1);
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c != '\r') out += c;
    }
    return out;
}

std::string WindowText(HWND window) {
    char text[2048] = "";
    // WM_GETTEXT is marshalled across processes; GetWindowText would not ask the other process.
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_ABORTIFHUNG, 5000, 0);
    return text;
}

std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

BOOL CALLBACK CollectChildDialog(HWND window, LPARAM list) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == Child.dwProcessId && IsWindowVisible(window) && ClassOf(window) == "#32770")
        ((std::vector<HWND>*)list)->push_back(window);
    return TRUE;
}

// Visible top-level dialogs of the program.
std::vector<HWND> ChildDialogs() {
    std::vector<HWND> found;
    EnumWindows(CollectChildDialog, (LPARAM)&found);
    return found;
}

bool IsMainDialog(HWND window) { return GetDlgItem(window, 106) != 0; }
bool IsPasswordDialog(HWND window) { return GetDlgItem(window, 402) != 0; }

void NoteWatched() {
    if (!WatchedId || !MainDialog) return;
    HWND control = GetDlgItem(MainDialog, WatchedId);
    if (control && IsWindowVisible(control)) WatchedSeen = true;
}

// Polls until found() answers a window or the deadline passes.
template <typename Finder>
HWND WaitFor(const std::string& what, Finder found, DWORD deadline = DEADLINE_MS) {
    DWORD start = GetTickCount();
    for (;;) {
        NoteWatched();
        for (HWND window : ChildDialogs())
            if (found(window)) return window;
        if (GetTickCount() - start > deadline) Fail("timed out waiting for " + what);
        if (Child.hProcess && WaitForSingleObject(Child.hProcess, 0) == WAIT_OBJECT_0)
            Fail("program ended while waiting for " + what);
        Sleep(POLL_MS);
    }
}

// A dialog caught between its creation and the end of its initialisation has no controls yet, so
// it cannot be told from a box: only a dialog that shows a button counts, and the others are
// looked at again at the next pass.
bool HasButton(HWND window) { return FindWindowExA(window, nullptr, "Button", nullptr) != 0; }
bool IsMessageBox(HWND window) {
    return HasButton(window) && !IsMainDialog(window) && !IsPasswordDialog(window);
}

// The text of a message box: its non-empty static controls, in order.
std::string BoxText(HWND box) {
    std::string text;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (ClassOf(c) != "Static") continue;
        std::string part = WindowText(c);
        if (part.empty()) continue;
        if (!text.empty()) text += " ";
        text += part;
    }
    return text;
}

HWND Control(int id) {
    if (!Current) Fail("no current dialog");
    HWND control = GetDlgItem(Current, id);
    if (!control) Fail("no control " + std::to_string(id));
    return control;
}

void PressButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (!button) Fail("no button " + std::to_string(id));
    PostMessageA(button, BM_CLICK, 0, 0);
}

// Colour census of a control's client area as shown on the screen, read back from the screen itself. Prints the
// share of pixels in the highlight colour and in the highlight-text colour, the share of columns
// whose top row is in the highlight colour (the bar's filled width), and how many pixels
// of each colour lie where the other colour is the background (lettering drawn over the bar).
void PrintPixels(int id) {
    HWND control = Control(id);
    // Above every other program's windows (the display may be shared), below its own boxes.
    SetWindowPos(Current, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Sleep(100);
    RECT r;
    GetClientRect(control, &r);
    MapWindowPoints(control, 0, (POINT*)&r, 2);
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) Fail("control " + std::to_string(id) + " has no client area");
    HDC screen = GetDC(0);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = 0;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, 0, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    auto at = [&](int x, int y) {
        DWORD p = ((DWORD*)bits)[y * w + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    int nHigh = 0, nText = 0, filledColumns = 0, textInFilled = 0, textInRest = 0, total = 0;
    for (int x = 0; x < w; x++) {
        bool filled = at(x, 0) == highlight;
        filledColumns += filled;
        for (int y = 0; y < h; y++) {
            COLORREF c = at(x, y);
            total++;
            nHigh += c == highlight;
            nText += c == highlightText;
            if (filled && c != highlight) textInFilled++;
            if (!filled && c != highlightText) textInRest++;
        }
    }
    std::printf("pixels %d: size=%dx%d highlight=%d%% highlighttext=%d%% filled=%d%% letters-on-bar=%d "
                "letters-on-rest=%d\n",
                id, w, h, 100 * nHigh / total, 100 * nText / total, 100 * filledColumns / w,
                textInFilled, textInRest);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(0, screen);
}

// Wine starts Unix programs as well, but cannot wait for them: the file is done when it exists
// and has stopped growing.
void TakeScreenshot(const std::string& unixPath) {
    std::string windowsPath = "Z:" + unixPath;
    DeleteFileA(windowsPath.c_str());
    std::string command = "/usr/bin/import -window root " + unixPath;
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION helper = {};
    if (!CreateProcessA(0, line.data(), 0, 0, FALSE, 0, 0, 0, &startup, &helper)) Fail("cannot run import");
    DWORD start = GetTickCount(), lastSize = 0, stableSince = 0;
    for (;;) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        DWORD size = GetFileAttributesExA(windowsPath.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
        if (size && size == lastSize) {
            if (GetTickCount() - stableSince > 300) break;
        } else {
            lastSize = size;
            stableSince = GetTickCount();
        }
        if (GetTickCount() - start > DEADLINE_MS) Fail("no screenshot in " + unixPath);
        Sleep(20);
    }
}

void Launch(const std::string& commandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    if (!CreateProcessA(0, line.data(), 0, 0, FALSE, 0, 0, 0, &startup, &Child))
        Fail("cannot start " + commandLine);
}

void SendKey(WORD key, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

// Waits until the program has dealt with everything it was sent and waits for input again.
void WaitUntilIdle() {
    if (Child.hProcess) WaitForInputIdle(Child.hProcess, DEADLINE_MS);
}

// Keys go to the foreground window's thread. Wine resets its key state from the X server's
// keyboard whenever one of its windows gains the focus, which can undo a key sent just before;
// so the key is sent again until the state has held while the program was idle.
void PressKey(WORD key, bool up) {
    if (MainDialog && GetForegroundWindow() != MainDialog) SetForegroundWindow(MainDialog);
    DWORD start = GetTickCount();
    for (;;) {
        WaitUntilIdle();
        if (((GetAsyncKeyState(key) & 0x8000) != 0) != up) {
            Sleep(300);
            WaitUntilIdle();
            if (((GetAsyncKeyState(key) & 0x8000) != 0) != up) return;
        }
        SendKey(key, up);
        if (GetTickCount() - start > DEADLINE_MS) Fail("the key state does not change");
        Sleep(50);
    }
}

void Run(const std::string& command, const std::string& rest) {
    int number = std::atoi(rest.c_str());
    if (command == "env") {
        size_t eq = rest.find('=');
        SetEnvironmentVariableA(rest.substr(0, eq).c_str(), rest.substr(eq + 1).c_str());
    } else if (command == "unenv") {
        SetEnvironmentVariableA(rest.c_str(), 0);
    } else if (command == "launch") {
        Launch(rest);
    } else if (command == "main") {
        Current = MainDialog = WaitFor("the main dialog", IsMainDialog);
        std::printf("title: %s\n", WindowText(Current).c_str());
    } else if (command == "dialog") {
        Current = WaitFor("dialog " + rest, [&](HWND w) { return WindowText(w) == rest; });
    } else if (command == "read") {
        std::printf("%d: %s\n", number, Escaped(WindowText(Control(number))).c_str());
    } else if (command == "state") {
        HWND control = GetDlgItem(Current, number);
        std::printf("%d: exists=%d visible=%d enabled=%d checked=%d\n", number, control != 0,
                    control && IsWindowVisible(control), control && IsWindowEnabled(control),
                    control && SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED);
    } else if (command == "focus") {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(Current, 0), &info);
        std::printf("focus: %d\n", info.hwndFocus ? GetDlgCtrlID(info.hwndFocus) : 0);
    } else if (command == "set") {
        size_t space = rest.find(' ');
        std::string text = space == std::string::npos ? "" : rest.substr(space + 1);
        SendMessageA(Control(number), WM_SETTEXT, 0, (LPARAM)text.c_str());
    } else if (command == "click") {
        PressButton(Current, number);
    } else if (command == "box") {
        HWND box = WaitFor("a message box", IsMessageBox);
        Sleep(50);  // let it finish drawing before we read it
        std::printf("box: %s | %s\n", WindowText(box).c_str(), Escaped(BoxText(box)).c_str());
        PressButton(box, number);
        DWORD start = GetTickCount();
        while (IsWindow(box) && IsWindowVisible(box)) {
            if (GetTickCount() - start > DEADLINE_MS) Fail("the box did not go away");
            Sleep(POLL_MS);
        }
        WaitUntilIdle();
    } else if (command == "quiet") {
        DWORD start = GetTickCount();
        while (GetTickCount() - start < (DWORD)number) {
            NoteWatched();
            for (HWND window : ChildDialogs())
                if (IsMessageBox(window)) Fail("unexpected box: " + Escaped(BoxText(window)));
            if (WaitForSingleObject(Child.hProcess, POLL_MS) == WAIT_OBJECT_0) break;
        }
    } else if (command == "exit") {
        DWORD start = GetTickCount();
        while (WaitForSingleObject(Child.hProcess, POLL_MS) != WAIT_OBJECT_0) {
            NoteWatched();
            for (HWND window : ChildDialogs())
                if (IsMessageBox(window)) Fail("unexpected box: " + Escaped(BoxText(window)));
            if (GetTickCount() - start > DEADLINE_MS) Fail("program did not end");
        }
        DWORD code = 0;
        GetExitCodeProcess(Child.hProcess, &code);
        std::printf("exit: %lu\n", code);
    } else if (command == "watch") {
        WatchedId = number;
        WatchedSeen = false;
    } else if (command == "watched") {
        NoteWatched();
        std::printf("watched %d: seen=%d\n", WatchedId, WatchedSeen);
    } else if (command == "pixels") {
        PrintPixels(number);
    } else if (command == "treepick") {
        // In the folder browser: selects child N (from 0) of the tree's root, as a click on it does.
        HWND browser = WaitFor("the folder browser", IsMessageBox);
        HWND tree = FindWindowExA(browser, 0, "SysTreeView32", 0);
        if (!tree) Fail("no tree in the folder browser");
        LRESULT item = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        for (int i = 0; item && i < number; i++) item = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, item);
        if (!item) Fail("no such item in the folder browser");
        SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, item);
    } else if (command == "movebox") {
        int x = 0, y = 0;
        std::sscanf(rest.c_str(), "%d %d", &x, &y);
        HWND box = WaitFor("a message box", IsMessageBox);
        SetWindowPos(box, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (command == "register") {
        // The archiver's open command, as an installed archiver would register it.
        if (RegSetValueA(HKEY_CLASSES_ROOT, ArchiverKey, REG_SZ, rest.c_str(), rest.size()) != ERROR_SUCCESS)
            Fail("cannot register " + rest);
    } else if (command == "unregister") {
        RegDeleteKeyA(HKEY_CLASSES_ROOT, ArchiverKey);
    } else if (command == "key") {
        PressKey((WORD)number, rest.find("up") != std::string::npos);
    } else if (command == "shot") {
        TakeScreenshot(rest);
    } else if (command == "sleep") {
        DWORD start = GetTickCount();
        while (GetTickCount() - start < (DWORD)number) {
            NoteWatched();
            Sleep(POLL_MS);
        }
    } else {
        Fail("unknown command " + command);
    }
    std::fflush(stdout);
}

}  // namespace

int main() {
    char line[4096];
    while (std::fgets(line, sizeof line, stdin)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        size_t space = text.find(' ');
        std::string command = text.substr(0, space);
        std::string rest = space == std::string::npos ? "" : text.substr(space + 1);
        DWORD start = GetTickCount();
        Run(command, rest);
        // Timing of each step on stderr, for whoever reads a slow or failing test.
        std::fprintf(stderr, "uidriver: %5lu ms  %s\n", GetTickCount() - start, text.c_str());
    }
    if (Child.hProcess && WaitForSingleObject(Child.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(Child.hProcess, 98);
        Fail("the program was still running at the end of the script");
    }
    return 0;
}
