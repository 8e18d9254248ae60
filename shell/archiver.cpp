// "Run Brovik": hands this file to the archiver registered on the system and lets the dialog end.
//
// The archiver's open command is the default value of HKCR\brovik\shell\open\command. The
// command line made of it (its program part and our own path in double quotes) is built by
// archiver_command.cpp; this file reads the registry, starts the command and reports a failure.
#include "shell/archiver.h"

#include "base/catalogue.h"
#include "base/errors.h"
#include "base/own_header.h"
#include "base/shared_state.h"
#include "shell/archiver_command.h"

namespace {

enum {
    REGISTRY_VALUE_BUFFER = PATH_BUFFER,
    // Program part (up to 260 characters and its space), quoted SelfPath (260, perhaps ".ZIP"
    // appended, and 2 quotes), NUL.
    COMMAND_BUFFER = PATH_BUFFER + (PATH_BUFFER - 1 + 4 + 2) + 1,
    WINEXEC_LAST_ERROR = 31,       // WinExec reports failures as results 0 to 31
};

const char ArchiverCommandKey[] = "brovik\\shell\\open\\command";

// Reads the archiver's open command into value; false when none is registered.
bool ReadOpenCommand(char (&value)[REGISTRY_VALUE_BUFFER]) {
    LONG size = sizeof value;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, ArchiverCommandKey, value, &size) != ERROR_SUCCESS)
        return false;
    value[sizeof value - 1] = 0;
    return true;
}

}  // namespace

bool HandToArchiver() {
    char value[REGISTRY_VALUE_BUFFER];
    char command[COMMAND_BUFFER];
    // Shift held down: behave as if no archiver were registered.
    bool shiftDown = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (!shiftDown && ReadOpenCommand(value) &&
        BuildArchiverCommand(command, sizeof command, value, SelfPath, SfxHeader.flags) &&
        WinExec(command, SW_SHOWNORMAL) > WINEXEC_LAST_ERROR)
        return true;
    ShowBox(CatalogueText(MSG_ARCHIVER_MISSING), MB_OK);
    return false;
}
