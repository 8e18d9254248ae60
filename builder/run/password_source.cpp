#include "builder/run/password_source.h"

#include <cstdio>

#include "builder/common/build_error.h"
#include "format/sfx_header.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// Longer lines are cut (and then refused as too long): within SecretText's reserved buffer, so the
// string never grows into a new block and leaves a copy of the password behind in the old one.
const size_t kLongestLine = 1000;

// Reads one line (without its line end) from stream into line; false at once at end of input.
bool readLine(std::FILE* stream, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(stream)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line.size() < kLongestLine) line.push_back(char(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

#ifdef _WIN32
// Reads a line from the console with echo off.
bool askHidden(const char* prompt, std::string& line) {
    HANDLE in = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    DWORD mode = 0;
    if (!GetConsoleMode(in, &mode)) {
        CloseHandle(in);
        return false;
    }
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    SetConsoleMode(in, (mode | ENABLE_LINE_INPUT) & ~DWORD(ENABLE_ECHO_INPUT));
    line.clear();
    char c;
    DWORD n;
    while (ReadFile(in, &c, 1, &n, nullptr) && n == 1 && c != '\n')
        if (c != '\r' && line.size() < kLongestLine) line.push_back(c);
    SetConsoleMode(in, mode);
    CloseHandle(in);
    std::fputs("\n", stderr);
    return true;
}
#else
// Reads a line from the controlling terminal with echo off; false when there is none.
bool askHidden(const char* prompt, std::string& line) {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    std::FILE* tty = fdopen(fd, "r+");
    if (!tty) {
        close(fd);
        return false;
    }
    char buffer[BUFSIZ];  // the stream's buffer is ours, so that it can be wiped
    std::setvbuf(tty, buffer, _IOFBF, sizeof buffer);
    termios old;
    bool echoOff = tcgetattr(fd, &old) == 0;
    if (echoOff) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    std::fputs(prompt, tty);
    std::fflush(tty);
    readLine(tty, line);
    if (echoOff) tcsetattr(fd, TCSAFLUSH, &old);
    std::fclose(tty);
    wipeMemory(buffer, sizeof buffer);
    return true;
}
#endif

}  // namespace

std::string passwordProblem(const std::string& password) {
    if (password.empty()) return "the password is empty";
    if (password.size() > SFX_PASSWORD_MAX)
        return "the password is " + std::to_string(password.size()) + " characters, longer than the " +
               std::to_string(SFX_PASSWORD_MAX) + " the self-extractor takes";
    for (unsigned char c : password)
        if (c < 0x20 || c > 0x7E)
            return "the password holds a character outside printable ASCII (the self-extractor reads it in the system's code page)";
    return "";
}

void readPassword(bool prompt, const std::string& file, SecretText& secret) {
    std::string& password = secret.buffer();
    std::string subject = prompt ? "--password" : file;
    if (prompt) {
        SecretText again;
        if (!askHidden("mksfx: password: ", password))
            refuse("--password", "no terminal to ask for the password on (use --password-file FILE)");
        if (!askHidden("mksfx: the password again: ", again.buffer()) || again.text() != password)
            refuse("--password", "the two passwords differ");
    } else {
        bool fromStdin = file == "-";
        std::FILE* stream = fromStdin ? stdin : std::fopen(file.c_str(), "rb");
        if (!stream) refuse(file, "cannot open the password file");
        char buffer[BUFSIZ];  // the stream's buffer is ours, so that it can be wiped
        std::setvbuf(stream, buffer, _IOFBF, sizeof buffer);
        bool any = readLine(stream, password);
        if (fromStdin)
            std::setvbuf(stream, nullptr, _IONBF, 0);
        else
            std::fclose(stream);
        wipeMemory(buffer, sizeof buffer);
        if (!any) refuse(file, "the password file is empty");
    }
    std::string problem = passwordProblem(password);
    if (!problem.empty()) refuse(subject, problem);
}
