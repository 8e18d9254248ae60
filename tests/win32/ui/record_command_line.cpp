// Stands in for the registered archiver: writes its own command line, as Windows gave it, to the
// file named by the environment variable RECORD_FILE, and ends.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char path[MAX_PATH];
    if (!GetEnvironmentVariableA("RECORD_FILE", path, sizeof path)) return 1;
    const char* line = GetCommandLineA();
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, 0, CREATE_ALWAYS, 0, 0);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, line, lstrlenA(line), &written, 0);
    CloseHandle(file);
    return 0;
}
