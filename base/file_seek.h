// Positioning a file opened with _lopen. Positions are unsigned 32-bit: every file the stub reads
// (the self-extractor, a disk's or a part's file) ends before 4 GiB - 1. A move either lands
// exactly where it was sent or fails; it never wraps round and never goes backwards.
#pragma once
#include <stdint.h>
#include "base/win.h"

// Moves file to offset counted from its start. False when the system refuses a step of the move
// or the offset is 0xFFFFFFFF (SetFilePointer's failure value, and no byte any file the stub
// reads can hold), so a failure is never taken for a landing.
bool SeekFromStart(HFILE file, uint32_t offset);
// Moves file count bytes forward from where it stands. A move that would reach 0xFFFFFFFF or
// more, past the end of any file the stub reads, goes to the file's end instead: the next read
// there finds nothing, as it would past the end. False when the system refuses a step; the
// position is then unspecified.
bool SeekForwardBy(HFILE file, uint32_t count);
// The position of file (*position) and its size (*end); the file stays where it stood. False when
// either is 0xFFFFFFFF or more or the system refuses.
bool FilePositionAndEnd(HFILE file, uint32_t* position, uint32_t* end);
