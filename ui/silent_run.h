// "-silent": the run of the Unzip command without the main dialog, for deployment tools.
#pragma once
#include "archive/record_walker.h"

// One run into DestinationFolder (chosen as the dialog would choose it) with no window at all.
// A folder the dialog would refuse, or an archive that would need the password prompt, fails
// the run (its message written as a line by ShowBox) before anything is made.
RunResult RunSilently();
