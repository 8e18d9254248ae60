// The fixed texts of the stub's plain data, the message-box helper and the error convention:
// FatalError shows one box (in silent mode, writes one line) and returns to the active recovery
// point with code 2.
#include "base/errors.h"
#include "base/error_line.h"
#include "base/recovery.h"
#include "base/shared_state.h"

const char AppTitle[] = "Brovik Self-Extractor";
const char HeaderCorruptText[] =
    "Brovik Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error";
const char NoMemoryForResourcesText[] = "no memory for resources";
const char NotEnoughMemoryText[] = "not enough memory";
const char UnsupportedFolderText[] =
    "The selected folder contains unsupported\ncharacters, please choose a different folder.";

void (*BoxComing)();
void (*FatalErrorComing)();

int ShowBox(const char* text, UINT style) {
    if (SilentMode) {
        WriteErrorLine(text);
        if ((style & MB_TYPEMASK) != MB_OK) ReturnToRecoveryPoint(RECOVERY_FATAL);
        return IDOK;
    }
    if (BoxComing) BoxComing();
    return MessageBoxA(MainWindow, text, AppTitle, style);
}

void FatalError(const char* text) {
    if (FatalErrorComing) FatalErrorComing();
    ShowBox(text, MB_OK | MB_ICONERROR);
    ReturnToRecoveryPoint(RECOVERY_FATAL);
}

void HeaderCorrupt() {
    FatalError(HeaderCorruptText);
}

void StartupOutOfMemory() {
    FatalError(HeaderCorruptText);
}

bool AskOkCancel(const char* text, bool warn) {
    return ShowBox(text, MB_OKCANCEL | (warn ? MB_ICONEXCLAMATION : 0)) == IDOK;
}
