// The archiver's command line for this file. The open command registered for the archiver has
// the usual form: program path, a space, the archiver's own argument pattern. The pattern is
// dropped and replaced by our own path in double quotes.
//
// Format notes:
// - A program path in double quotes is kept whole, up to its closing quote. Cutting it at its
//   first space would name a program that does not exist, and WinExec would then go looking
//   for "C:\Program.exe" and the like, where a planted look-alike may wait. A quote that is
//   never closed makes the value unusable.
// - An unquoted program path ends at its first space (a path with a space in it must be quoted);
//   a value that begins with a space has no program part and is unusable.
// - A value without any space is the program path alone; our path is still added after a space.
// - The archive of a spanned set with .zip disks is the disk file SETUP.ZIP beside SETUP.EXE, named
//   as the disk dialogue names it (DiskFileName): SETUP becomes SETUP.ZIP, not SEzip.
#include "shell/archiver_command.h"
#include "format/disk_label.h"
#include "format/sfx_header.h"

uint32_t ProgramPartLength(const char* openCommand) {
    uint32_t end = 0;
    if (openCommand[0] == '"') {
        end = 1;
        while (openCommand[end] && openCommand[end] != '"') end++;
        return openCommand[end] == '"' ? end + 1 : 0;
    }
    while (openCommand[end] && openCommand[end] != ' ') end++;
    return end;
}

bool BuildArchiverCommand(char* command, uint32_t capacity, const char* openCommand,
                          const char* selfPath, uint32_t headerFlags) {
    uint32_t programLength = ProgramPartLength(openCommand);
    uint32_t pathLength = 0;
    while (selfPath[pathLength]) pathLength++;
    bool zipDisks = (headerFlags & SFX_SPANNED) && !(headerFlags & SFX_SPAN_EXE);
    // The program part, a space, the quoted path (with ".ZIP" perhaps appended) and the NUL.
    uint32_t pathRoom = pathLength + (zipDisks ? 4 : 0) + 2;
    if (programLength == 0 || programLength + 1 + pathRoom + 1 > capacity) return false;

    char* out = command;
    for (uint32_t i = 0; i < programLength; i++) *out++ = openCommand[i];
    *out++ = ' ';
    *out++ = '"';
    if (zipDisks) {
        DiskFileName(out, selfPath, false);
        while (*out) out++;
    } else {
        for (uint32_t i = 0; i < pathLength; i++) *out++ = selfPath[i];
    }
    *out++ = '"';
    *out = 0;
    return true;
}
