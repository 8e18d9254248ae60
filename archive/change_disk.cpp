// The disk dialogue of a set spread over several disks: asks for a disk by number until the disk
// in the drive carries the wanted "PKBACK#" label (or the user takes the disk as it is), then
// opens that disk's archive file at its first byte. The parts of a self-extractor beside it
// (mksfx --parts) take the same path to OpenPart.
#include "archive/archive_input.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/paths.h"
#include "base/recovery.h"
#include "base/shared_state.h"

uint16_t CurrentDisk = 1;

// MSG_DISK_LABEL until the drive holds a disk with a valid label; Ignore takes the disk as the wanted
// one, Abort ends the start-up or the run.
static uint16_t WaitForLabelledDisk(const char* root, uint16_t wanted) {
    uint16_t number = ReadDiskNumber(root);
    while (number == DISK_NUMBER_INVALID) {
        wsprintfA(MessageBuffer, CatalogueText(MSG_DISK_LABEL), (int)wanted);
        int answer = ShowBox(MessageBuffer, MB_ABORTRETRYIGNORE | MB_ICONQUESTION);
        if (answer == IDABORT) ReturnToRecoveryPoint(RECOVERY_STOP);
        number = answer == IDIGNORE ? wanted : ReadDiskNumber(root);
    }
    return number;
}

// Entry assumptions: SelfPath holds the self-extractor's path; its first character is the drive.
// On return: CurrentDisk == wanted and ArchiveFile is the open archive file of that disk, read
// from its first byte. Abort or Cancel in the dialogue return to the active recovery point with
// RECOVERY_STOP (the user stopped); a file that cannot be opened raises HeaderCorrupt.
void ChangeDisk(uint16_t wanted, bool useExe) {
    if (ArchiveFile != 0) {
        _lclose(ArchiveFile);
        ArchiveFile = 0;
    }
    if (PartsInFolder) {   // the parts lie beside the program: no drive, no label
        OpenPart(wanted);
        return;
    }

    // What the messages show: the drive letter and its colon, "A:".
    const char root[3] = { SelfPath[0], ':', 0 };
    for (;;) {
        CurrentDisk = WaitForLabelledDisk(root, wanted);
        if (CurrentDisk == wanted) break;
        wsprintfA(MessageBuffer, CatalogueText(MSG_INSERT_DISK), (int)wanted, root);
        if (!AskOkCancel(MessageBuffer, false)) ReturnToRecoveryPoint(RECOVERY_STOP);
    }

    char name[PATH_BUFFER + 4];   // room for an extension appended to a full-length path
    DiskFileName(name, SelfPath, useExe);
    HFILE file = _lopen(name, OF_READ | OF_SHARE_DENY_WRITE);
    if (file == HFILE_ERROR) HeaderCorrupt();
    ArchiveFile = file;
}
