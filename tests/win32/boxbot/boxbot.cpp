// boxbot: runs a Windows program and answers its dialog boxes by script, for end-to-end tests of
// whole self-extractors.
//
//   boxbot.exe [--timeout SECONDS] [--log FILE] [--stderr FILE] [--box STEP]... [--leave TEXT]... -- PROGRAM [ARGS...]
//   boxbot.exe [options] --cmdline "PROGRAM ARGS"     (the command line exactly as given)
//
// STEP is BUTTON, BUTTON=TEXT (the box's whole text) or BUTTON~TEXT (a part of it); BUTTON is ok,
// cancel, yes, no, abort, retry, ignore or a control id. Boxes are answered in order; a box that
// does not match the next step is answered with Cancel, No or its first button and counts as a
// fault. A box whose text holds a --leave TEXT is neither answered nor counted (a dialog that
// ends by itself, such as the main dialog in auto mode). Every box is written as one JSON line
// {"title", "text", "buttons", "icon", "pressed", "expected"}, then {"exit": CODE} or
// {"timeout": true}, to FILE or stdout. --stderr FILE hands the program FILE (created anew) as its
// standard error handle, inherited as a deployment tool's redirection is; without it the program
// gets no standard handles.
//
// Exit status: 0 the program ended, every step was used and nothing unexpected appeared;
// 1 a fault (described on stderr); 2 bad usage or the program did not start; 3 timeout (the
// program was ended).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/win32/harness/box_answerer.h"

using winetest::BoxSeen;
using winetest::ExpectedBox;

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: boxbot [--timeout SECONDS] [--log FILE] [--stderr FILE] [--box BUTTON[=TEXT|~TEXT]]... [--leave TEXT]... "
                 "(-- PROGRAM [ARGS...] | --cmdline LINE)\n");
    return 2;
}

// One argument quoted for a Windows command line, so that the program's parser gets it back.
std::string Quote(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
            backslashes = 0;
        } else {
            quoted.append(backslashes, '\\');
            backslashes = 0;
        }
        if (c != '\\') quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

std::string Json(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string JsonLine(const BoxSeen& box) {
    std::string line = "{\"title\": " + Json(box.title) + ", \"text\": " + Json(box.text) + ", \"buttons\": [";
    for (size_t i = 0; i < box.buttons.size(); ++i) line += (i ? ", " : "") + Json(box.buttons[i].text);
    line += "], \"icon\": " + Json(box.icon) + ", \"pressed\": " + Json(box.pressed ? winetest::ButtonName(box.pressed) : "") +
            ", \"expected\": " + (box.expected ? "true" : "false") + "}";
    return line;
}

bool ParseStep(const std::string& step, ExpectedBox* box) {
    size_t cut = step.find_first_of("=~");
    std::string button = step.substr(0, cut);
    box->button = winetest::ButtonId(button);
    if (box->button == 0) return false;
    if (cut == std::string::npos) {
        box->substring = true;  // any text
        box->text = "";
    } else {
        box->substring = step[cut] == '~';
        box->text = step.substr(cut + 1);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    DWORD timeoutMs = 30000;
    std::string logPath, commandLine, stderrPath;
    std::vector<ExpectedBox> script;
    std::vector<std::string> leaveAlone;
    int i = 1;
    for (; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--") {
            for (++i; i < argc; ++i) commandLine += (commandLine.empty() ? "" : " ") + Quote(argv[i]);
            break;
        }
        if (i + 1 >= argc) return Usage();
        std::string value = argv[++i];
        if (option == "--timeout") {
            timeoutMs = static_cast<DWORD>(std::atof(value.c_str()) * 1000);
        } else if (option == "--log") {
            logPath = value;
        } else if (option == "--stderr") {
            stderrPath = value;
        } else if (option == "--cmdline") {
            commandLine = value;
        } else if (option == "--leave") {
            leaveAlone.push_back(value);
        } else if (option == "--box") {
            ExpectedBox box;
            if (!ParseStep(value, &box)) return Usage();
            script.push_back(box);
        } else {
            return Usage();
        }
    }
    if (commandLine.empty()) return Usage();

    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    HANDLE errorFile = INVALID_HANDLE_VALUE;
    if (!stderrPath.empty()) {
        SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
        errorFile = CreateFileA(stderrPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        if (errorFile == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "boxbot: cannot create %s\n", stderrPath.c_str());
            return 2;
        }
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = errorFile;
    }
    BOOL inherit = errorFile != INVALID_HANDLE_VALUE;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, inherit, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "boxbot: cannot start %s (error %lu)\n", commandLine.c_str(), GetLastError());
        return 2;
    }

    winetest::BoxAnswerer answerer(script, process.dwProcessId, leaveAlone);
    bool timedOut = WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_TIMEOUT;
    DWORD exitCode = 0;
    if (timedOut) {
        TerminateProcess(process.hProcess, 255);
        WaitForSingleObject(process.hProcess, 5000);
    } else {
        GetExitCodeProcess(process.hProcess, &exitCode);
    }
    std::string faults = answerer.Finish(0);
    if (errorFile != INVALID_HANDLE_VALUE) CloseHandle(errorFile);

    FILE* log = logPath.empty() ? stdout : std::fopen(logPath.c_str(), "w");
    if (!log) {
        std::fprintf(stderr, "boxbot: cannot write %s\n", logPath.c_str());
        return 2;
    }
    for (const BoxSeen& box : answerer.Seen()) std::fprintf(log, "%s\n", JsonLine(box).c_str());
    if (timedOut)
        std::fprintf(log, "{\"timeout\": true}\n");
    else
        std::fprintf(log, "{\"exit\": %lu}\n", exitCode);
    if (log != stdout) std::fclose(log);

    if (!faults.empty()) std::fprintf(stderr, "boxbot: %s", faults.c_str());
    if (timedOut) {
        std::fprintf(stderr, "boxbot: %s still running after %lu ms; ended it\n", commandLine.c_str(), timeoutMs);
        return 3;
    }
    return faults.empty() ? 0 : 1;
}
