// What the command tail asks for: the auto-mode switch with its folder, the silent switch with
// its folder, and "-info". No Windows
// header: the words come from the caller, and the folder is handed back as a place in the tail,
// so the rules are tested natively; command_line.cpp wires them to the catalogue and the state.
#pragma once
#include <stdint.h>

// What the first switch of a tail asks of auto mode.
enum AutoSwitch {
    AUTO_SWITCH_NONE,  // no switch, or a word that is neither: auto mode stays as it is
    AUTO_SWITCH_OFF,   // the NOAUTO word
    AUTO_SWITCH_ON,    // the AUTO word, perhaps with a folder after it
};

// Examines the first switch of tail (introduced by '-' or '/') against autoWord and noAutoWord
// (upper case), folding the switch word to upper case in place.
// On return: *folder is 0 unless the result is AUTO_SWITCH_ON and a folder follows the word;
// then it points into tail at the folder's first character and *folderLength is its length
// (quotes excluded). A tail that ends right after the word or its spaces gives no folder.
AutoSwitch ReadAutoSwitch(char* tail, const char* autoWord, const char* noAutoWord,
                          const char** folder, uint32_t* folderLength);

// True when the first switch of tail is silentWord (upper case) in any case, ending at a space or
// at the end of the tail. The tail is not changed. On return (true): *folder points at the
// folder that follows the word, or is 0, as for the AUTO word.
bool ReadSilentSwitch(const char* tail, const char* silentWord, const char** folder, uint32_t* folderLength);

// True when "-info" (case included) stands in tail as a word of its own: at the start of the
// tail or after a space, and followed by the end of the tail or a space, outside double quotes.
// Inside a longer word, such as a folder named "out-infozip", it is part of that word.
bool AsksForInfo(const char* tail);
