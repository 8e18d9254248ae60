// A GUI program has a standard error handle only when its starter gave it one: a redirected
// handle inherited through CreateProcess (STARTF_USESTDHANDLES, or a console program's
// redirection passed on). GetStdHandle then returns it; otherwise 0 or INVALID_HANDLE_VALUE,
// and the line goes nowhere. Both calls exist on every Win32 system from Windows 95 on.
#include "base/error_line.h"
#include "base/win.h"

enum { LINE_CHUNK = 128 };

static void WriteBytes(HANDLE handle, const char* bytes, DWORD count) {
    DWORD written;
    if (count) WriteFile(handle, bytes, count, &written, 0);
}

void WriteErrorLine(const char* text) {
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (handle == 0 || handle == INVALID_HANDLE_VALUE) return;
    char chunk[LINE_CHUNK];
    DWORD used = 0;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (c == '\r' || c == '\n') {
            if (c == '\r' && p[1] == '\n') ++p;   // CR LF is one break
            c = ' ';
        }
        chunk[used++] = c;
        if (used == LINE_CHUNK) {
            WriteBytes(handle, chunk, used);
            used = 0;
        }
    }
    WriteBytes(handle, chunk, used);
    WriteBytes(handle, "\r\n", 2);
}
