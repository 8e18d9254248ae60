// Placeholder until the disk dialogue lands: a spanned set cannot be read yet.
#include "archive/archive_input.h"
#include "startup/errors.h"

void ChangeDisk(uint16_t, bool) { HeaderCorrupt(); }
