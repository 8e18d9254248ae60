// The command tail, wired to the stub: the AUTO and NOAUTO switches with an optional destination
// folder, and the "-info" switch. The rules are in command_switch.cpp.
#pragma once
#include "program/command_switch.h"  // AsksForInfo

// Examines the first switch of tail (introduced by '-' or '/'); sets or clears AutoMode and may
// replace DestinationFolder. Folds the switch word to upper case in place, except SILENT, which
// sets AutoMode and takes its folder as AUTO does.
void ParseCommandLine(char* tail);

// True when the first switch of tail is "-silent" (any case, a word of its own). Looked at before
// anything else, since no box may show in silent mode; the tail is not changed.
bool AsksForSilence(const char* tail);
