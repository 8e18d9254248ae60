// The command tail: the AUTO and NOAUTO switches with an optional destination folder, and the
// "-info" switch.
#pragma once

// Examines the first switch of tail (introduced by '-' or '/'); sets or clears AutoMode and may
// replace DestinationFolder. Folds the switch word to upper case in place.
void ParseCommandLine(char* tail);
// True when "-info" occurs anywhere in tail, case included.
bool AsksForInfo(const char* tail);
