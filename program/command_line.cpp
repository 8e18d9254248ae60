// The command tail, wired to the stub. The switch words are the catalogue's MSG_WORD_AUTO ("AUTO")
// and MSG_WORD_NOAUTO ("NOAUTO"), so a catalogue with other words changes what is accepted. The first switch sets or
// clears AutoMode; a folder after AUTO replaces DestinationFolder (the configured folder), cut to
// the buffer's 260 characters. What counts as a switch and a folder, with the oddities of the
// upper-case folding, is in command_switch.cpp. SILENT, the program's own word, is tried first:
// it sets AutoMode (main_routine.cpp has already set SilentMode) and takes a folder as AUTO does.
#include "program/command_line.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/paths.h"
#include "base/shared_state.h"

// The silent word is the program's own, not the catalogue's: it is needed before the catalogue
// is unpacked, so that the start-up checks show no box either.
static const char SilentWord[] = "SILENT";

bool AsksForSilence(const char* tail) {
    const char* folder;
    uint32_t folderLength;
    return ReadSilentSwitch(tail, SilentWord, &folder, &folderLength);
}

// A folder from the command line replaces the configured one, cut to the buffer.
static void TakeFolder(const char* folder, uint32_t folderLength) {
    if (folderLength > PATH_BUFFER - 1) folderLength = PATH_BUFFER - 1;
    CopyText(DestinationFolder, folder, folderLength + 1);
}

void ParseCommandLine(char* tail) {
    const char* folder;
    uint32_t folderLength;
    if (ReadSilentSwitch(tail, SilentWord, &folder, &folderLength)) {
        AutoMode = true;
        if (folder) TakeFolder(folder, folderLength);
        return;
    }
    AutoSwitch found = ReadAutoSwitch(tail, CatalogueText(MSG_WORD_AUTO), CatalogueText(MSG_WORD_NOAUTO),
                                      &folder, &folderLength);
    if (found == AUTO_SWITCH_NONE) return;
    AutoMode = found == AUTO_SWITCH_ON;
    if (!folder) return;  // no folder: DestinationFolder keeps the one from the configuration
    if (folderLength > PATH_BUFFER - 1) folderLength = PATH_BUFFER - 1;
    CopyText(DestinationFolder, folder, folderLength + 1);
}
