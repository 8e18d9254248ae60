// The command tail, wired to the stub. The switch words are the catalogue's MSG_WORD_AUTO ("AUTO")
// and MSG_WORD_NOAUTO ("NOAUTO"), so a catalogue with other words changes what is accepted. The first switch sets or
// clears AutoMode; a folder after AUTO replaces DestinationFolder (the configured folder), cut to
// the buffer's 260 characters. What counts as a switch and a folder, with the oddities of the
// upper-case folding, is in command_switch.cpp.
#include "program/command_line.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/paths.h"
#include "base/shared_state.h"

void ParseCommandLine(char* tail) {
    const char* folder;
    uint32_t folderLength;
    AutoSwitch found = ReadAutoSwitch(tail, CatalogueText(MSG_WORD_AUTO), CatalogueText(MSG_WORD_NOAUTO),
                                      &folder, &folderLength);
    if (found == AUTO_SWITCH_NONE) return;
    AutoMode = found == AUTO_SWITCH_ON;
    if (!folder) return;  // no folder: DestinationFolder keeps the one from the configuration
    if (folderLength > PATH_BUFFER - 1) folderLength = PATH_BUFFER - 1;
    CopyText(DestinationFolder, folder, folderLength + 1);
}
