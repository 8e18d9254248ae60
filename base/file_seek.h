// Positioning a file opened with _lopen: a seek either lands exactly where it was sent or fails.
#pragma once
#include <stdint.h>
#include "base/win.h"

// Moves file to offset counted from its start. False when the offset is beyond what _llseek's
// signed distance can carry (2 GiB and more) or when the system refuses the seek (HFILE_ERROR),
// so a failure is never taken for a landing.
bool SeekFromStart(HFILE file, uint32_t offset);
