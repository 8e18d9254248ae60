// The parts of a self-extractor made with mksfx --parts: the first part is the program's own file, every
// further part a file beside it (NAME.z02, ...), found without a question. Only a part that
// cannot be opened brings up the disk dialogue, naming the file; a part that does not carry this
// build's part header for its number is refused, so that no byte of a wrong part is unzipped.
#include "archive/archive_input.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/paths.h"
#include "base/recovery.h"
#include "base/shared_state.h"
#include "format/part_file.h"
#include "base/own_header.h"

bool PartsInFolder;

// Entry assumptions: SelfPath holds the program's path, SfxHeader its header record. On return:
// CurrentDisk == wanted and ArchiveFile is open on that part, behind its part header (the first
// part: at its first byte). Cancel in the dialogue returns to the active recovery point with
// RECOVERY_STOP; a wrong part is a FatalError naming its file.
void OpenPart(uint16_t wanted) {
    if (wanted == 1) {
        OpenArchive();
        CurrentDisk = 1;
        return;
    }
    char name[PATH_BUFFER + 6];   // room for ".z999" in place of a missing extension
    PartFileName(name, SelfPath, wanted);
    HFILE file;
    while ((file = _lopen(name, OF_READ | OF_SHARE_DENY_WRITE)) == HFILE_ERROR) {
        wsprintfA(MessageBuffer, CatalogueText(MSG_PART_MISSING), name);
        if (!AskOkCancel(MessageBuffer, false)) ReturnToRecoveryPoint(RECOVERY_STOP);
    }
    ArchiveFile = file;
    CurrentDisk = wanted;

    uint8_t expected[PART_HEADER_SIZE], found[PART_HEADER_SIZE];
    PartHeaderBytes(expected, wanted, SfxHeader.partsBuildLow, SfxHeader.partsBuildHigh);
    if (!ReadExact(found, PART_HEADER_SIZE) || !BytesEqual(found, expected, PART_HEADER_SIZE)) {
        wsprintfA(MessageBuffer, CatalogueText(MSG_WRONG_PART), name, (int)wanted);
        FatalError(MessageBuffer);
    }
}
