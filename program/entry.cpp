// The process entry point of the stub (the image's AddressOfEntryPoint; there is no C runtime
// start-up). It narrows the DLL search, splits the program name off the command line and hands
// the tail to the main routine.
#include "program/main_routine.h"

typedef BOOL(WINAPI* SetDefaultDllDirectoriesFn)(DWORD flags);

// Restricts the search for DLLs loaded later (and their dependencies) to the system folder, so
// that a DLL planted beside the program is never loaded. Systems before Windows 8 without the
// update that adds the function simply do not have it.
static void RestrictDllSearch() {
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    if (!kernel) return;
    SetDefaultDllDirectoriesFn restrict =
        reinterpret_cast<SetDefaultDllDirectoriesFn>(GetProcAddress(kernel, "SetDefaultDllDirectories"));
    if (restrict) restrict(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// The command tail: after the program name, which ends at the next double quote when the line
// begins with one, else at the next space (the search starts at the second character). The tail
// starts right after that character, or is empty when the line ends first.
static char* CommandTail(char* line) {
    if (!*line) return line;
    char end = *line == '"' ? '"' : ' ';
    char* p = line + 1;
    while (*p && *p != end) ++p;
    return *p ? p + 1 : p;
}

extern "C" void SfxEntry() {
    RestrictDllSearch();
    char* tail = CommandTail(GetCommandLineA());
    ExitProcess(MainRoutine(GetModuleHandleA(0), 0, tail, 0));
}
