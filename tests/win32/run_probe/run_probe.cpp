// run_probe: the program a test self-extractor starts after its run (mksfx --run). A console
// program that writes down what it was given and can leave a child running after it ends, so
// that the tests see the start, the arguments, the working folder, the wait and the exit code.
//
//   run_probe.exe LOG EXIT [--child MS] [--outside FILE] [ARGS...]
//       appends to LOG (a full path): "cwd=FOLDER", "exe=OWN PATH", "argc=N", then "arg=A" for
//       every argument (LOG and EXIT included) as the C runtime split the command line; with
//       --outside, writes FILE (a file outside the working folder); with --child, starts
//       run_probe.exe LOG 0 --late MS (itself, in the same working folder) and does not wait for
//       it; then "parent ends" and exit code EXIT.
//   run_probe.exe LOG 0 --late MS PID
//       the child: waits MS milliseconds (its parent has ended by then), writes "left.txt" into
//       its working folder, appends to LOG "late child ends while its starter runs" or "late child
//       ends after its starter" (PID: the process that started the parent, the self-extractor),
//       exit code 0. The harness may itself wait for every process to end, so only this tells
//       whether the self-extractor waited for the child.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Append(const char* log, const std::string& line) {
    FILE* file = std::fopen(log, "ab");
    if (!file) return;
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
}

std::string CurrentFolder() {
    char folder[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, folder);
    return n && n < MAX_PATH ? folder : "?";
}

// The id of the process that started this one, 0 when unknown.
DWORD StarterId() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    DWORD starter = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == GetCurrentProcessId()) starter = entry.th32ParentProcessID;
    CloseHandle(snapshot);
    return starter;
}

bool IsRunning(DWORD id) {
    HANDLE process = id ? OpenProcess(SYNCHRONIZE, FALSE, id) : nullptr;
    if (!process) return false;
    bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

bool StartChild(const char* log, const char* ms) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string line = std::string("\"") + self + "\" \"" + log + "\" 0 --late " + ms + " " +
                       std::to_string(StarterId());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(self, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 100;
    const char* log = argv[1];
    if (argc == 6 && std::strcmp(argv[3], "--late") == 0) {
        Sleep(std::atoi(argv[4]));
        FILE* left = std::fopen("left.txt", "wb");
        if (left) std::fclose(left);
        DWORD starter = std::strtoul(argv[5], nullptr, 10);
        Append(log, IsRunning(starter) ? "late child ends while its starter runs" : "late child ends after its starter");
        return 0;
    }
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    Append(log, "cwd=" + CurrentFolder());
    Append(log, std::string("exe=") + self);
    Append(log, "argc=" + std::to_string(argc - 1));
    for (int i = 1; i < argc; ++i) Append(log, std::string("arg=") + argv[i]);
    for (int i = 3; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--outside") == 0) {
            FILE* outside = std::fopen(argv[i + 1], "wb");
            if (outside) {
                std::fputs("written by the program\n", outside);
                std::fclose(outside);
            }
        }
        if (std::strcmp(argv[i], "--child") == 0 && !StartChild(log, argv[i + 1])) Append(log, "child failed");
    }
    Append(log, "parent ends");
    return std::atoi(argv[2]);
}
