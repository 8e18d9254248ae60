// "Run Brovik": hands this file to the archiver registered on the system and lets the dialog end.
//
// The archiver's open command is the default value of HKCR\brovik\shell\open\command, of the
// usual form: program path, a space, the archiver's own argument pattern. The pattern is
// dropped and replaced by our own path in double quotes.
//
// Format notes:
// - A program path in double quotes is kept whole, up to its closing quote. Cutting it at its
//   first space would name a program that does not exist, and WinExec would then go looking
//   for "C:\Program.exe" and the like, where a planted look-alike may wait. A quote that is
//   never closed makes the value unusable.
// - An unquoted program path ends at its first space (a path with a space in it must be quoted).
// - A value without any space is the program path alone; our path is still added after a space.
#include "shell/archiver.h"

#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/own_header.h"
#include "base/shared_state.h"

namespace {

enum {
    REGISTRY_VALUE_BUFFER = PATH_BUFFER,
    // Program part (up to 260 characters and its space), quoted SelfPath (260 + 2), NUL.
    COMMAND_BUFFER = PATH_BUFFER + (PATH_BUFFER + 1) + 1,
    WINEXEC_LAST_ERROR = 31,       // WinExec reports failures as results 0 to 31
};

const char ArchiverCommandKey[] = "brovik\\shell\\open\\command";

// Length of the program part of an open command, without the space after it; 0 when unusable.
uint32_t ProgramPartLength(const char* value) {
    uint32_t end = 0;
    if (value[0] == '"') {
        end = 1;
        while (value[end] && value[end] != '"') end++;
        return value[end] == '"' ? end + 1 : 0;
    }
    while (value[end] && value[end] != ' ') end++;
    return end;
}

// Builds the command line for the archiver into command; false when no usable command is registered.
bool BuildArchiverCommand(char* command) {
    char value[REGISTRY_VALUE_BUFFER];
    LONG size = sizeof value;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, ArchiverCommandKey, value, &size) != ERROR_SUCCESS)
        return false;
    value[sizeof value - 1] = 0;
    uint32_t programLength = ProgramPartLength(value);
    if (programLength == 0) return false;

    CopyBytes(command, value, programLength);
    command[programLength] = ' ';
    uint32_t pathStart = programLength + 1;
    wsprintfA(command + pathStart, "\"%s\"", SelfPath);
    // A spanned set whose disks carry .zip files: the archive is SETUP.zip beside SETUP.EXE, so
    // the three characters before the closing quote become "zip".
    if ((SfxHeader.flags & SFX_SPANNED) && !(SfxHeader.flags & SFX_SPAN_EXE)) {
        uint32_t length = TextLength(command);
        if (length >= pathStart + 5) CopyBytes(command + length - 4, "zip", 3);
    }
    return true;
}

}  // namespace

bool HandToArchiver() {
    char command[COMMAND_BUFFER];
    // Shift held down: behave as if no archiver were registered.
    bool shiftDown = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (!shiftDown && BuildArchiverCommand(command) &&
        WinExec(command, SW_SHOWNORMAL) > WINEXEC_LAST_ERROR)
        return true;
    ShowBox(CatalogueText(MSG_ARCHIVER_MISSING), MB_OK);
    return false;
}
