// diskbot: runs a Windows program with drive A: as its disk drive and answers its boxes the way
// a person with a box of disks would, for end-to-end tests of sets spread over several disks.
//
//   diskbot.exe [--timeout SECONDS] [--insert FOLDER] [--box STEP]... -- PROGRAM [ARGS...]
//
// --insert puts the Unix FOLDER into drive A: before the program starts. STEP is
// BUTTON=TEXT or BUTTON=TEXT@FOLDER: the next box must show exactly TEXT (a backslash and n
// stand for a line break); FOLDER, when given, goes into drive A: before BUTTON is pressed.
// BUTTON is ok, cancel, abort, retry, ignore, yes or no. A box that is not the next step is
// answered with Cancel (else No, else its first button) and counts as a fault.
// Prints one line per box, then "exit CODE" (the program's exit code).
//
// Exit status: 0 the program ended, every step was used and no other box appeared; 1 a fault
// (on stderr); 2 bad usage or the program did not start; 3 timeout (the program was ended).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "disk_swapper.h"
#include "mount_drive.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: diskbot [--timeout SECONDS] [--insert FOLDER] "
                         "[--box BUTTON=TEXT[@FOLDER]]... -- PROGRAM [ARGS...]\n");
    return 2;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool ParseStep(const std::string& argument, DiskStep* step) {
    size_t equals = argument.find('=');
    if (equals == std::string::npos) return false;
    step->button = winetest::ButtonId(argument.substr(0, equals));
    std::string rest = argument.substr(equals + 1);
    size_t at = rest.rfind('@');
    if (at != std::string::npos) {
        step->insertFolder = rest.substr(at + 1);
        rest.resize(at);
    }
    step->text = Unescape(rest);
    return step->button != 0;
}

// Arguments quoted for a Windows command line when they hold a space or a quote.
std::string Quote(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    for (char c : argument) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    DWORD timeoutSeconds = 60;
    std::vector<DiskStep> script;
    int arg = 1;
    for (; arg < argc && std::strcmp(argv[arg], "--") != 0; ++arg) {
        std::string option = argv[arg];
        if (arg + 1 >= argc) return Usage();
        std::string value = argv[++arg];
        if (option == "--timeout") {
            timeoutSeconds = std::strtoul(value.c_str(), nullptr, 10);
        } else if (option == "--insert") {
            if (!MountRemovableDrive('a', value.c_str())) {
                std::fprintf(stderr, "diskbot: the mount manager refused %s\n", value.c_str());
                return 2;
            }
        } else if (option == "--box") {
            DiskStep step;
            if (!ParseStep(value, &step)) return Usage();
            script.push_back(step);
        } else {
            return Usage();
        }
    }
    if (arg + 1 >= argc) return Usage();
    std::string commandLine;
    for (int i = arg + 1; i < argc; ++i) commandLine += (commandLine.empty() ? "" : " ") + Quote(argv[i]);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "diskbot: cannot start %s (error %lu)\n", commandLine.c_str(), GetLastError());
        return 2;
    }
    CloseHandle(process.hThread);

    int status = 0;
    std::string faults;
    {
        DiskSwapper swapper(script, process.dwProcessId);
        if (WaitForSingleObject(process.hProcess, timeoutSeconds * 1000) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, 5000);
            status = 3;
        }
        faults = swapper.Finish(0);
        for (const std::string& line : swapper.Seen()) std::printf("%s\n", line.c_str());
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    if (status == 3) {
        std::printf("timeout\n");
        std::fprintf(stderr, "diskbot: the program did not end within %lu s\n%s", timeoutSeconds, faults.c_str());
        return 3;
    }
    std::printf("exit %lu\n", exitCode);
    if (!faults.empty()) {
        std::fprintf(stderr, "%s", faults.c_str());
        return 1;
    }
    return 0;
}
