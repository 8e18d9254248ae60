// Every move is a SetFilePointer with a high part of 0 and a distance below 2 GiB: Windows 95
// takes a high part only when it is 0 or the sign extension of a negative distance, and the
// NT family reads the two as one 64-bit distance, so such a move means the same everywhere and
// the position it reports (high part and low part) shows whether it passed 4 GiB.
#include "base/file_seek.h"

// The largest distance of one step: positive in a signed 32-bit distance.
static const uint32_t LARGEST_STEP = 0x7FFFFFFF;
// SetFilePointer's failure value; as a position it is refused.
static const uint32_t NO_POSITION = 0xFFFFFFFF;

// The position after a move of distance (at most LARGEST_STEP) from origin; NO_POSITION when the
// system refuses the move or the position lies at 4 GiB - 1 or beyond.
static uint32_t Move(HFILE file, uint32_t distance, DWORD origin) {
    LONG high = 0;
    DWORD low = SetFilePointer((HANDLE)(INT_PTR)file, (LONG)distance, &high, origin);
    return high != 0 ? NO_POSITION : (uint32_t)low;
}

static bool StepForward(HFILE file, uint32_t from, uint32_t count) {
    while (count != 0) {
        uint32_t step = count > LARGEST_STEP ? LARGEST_STEP : count;
        if (step >= NO_POSITION - from) return false;
        uint32_t to = Move(file, step, FILE_CURRENT);
        if (to != from + step) return false;
        from = to;
        count -= step;
    }
    return true;
}

bool SeekFromStart(HFILE file, uint32_t offset) {
    if (offset == NO_POSITION || Move(file, 0, FILE_BEGIN) != 0) return false;
    return StepForward(file, 0, offset);
}

bool SeekForwardBy(HFILE file, uint32_t count) {
    uint32_t here = Move(file, 0, FILE_CURRENT);
    if (here == NO_POSITION) return false;
    if (count >= NO_POSITION - here) {
        // Already past the end (an earlier skip): back where it stood, past the end still.
        uint32_t end = Move(file, 0, FILE_END);
        return end != NO_POSITION && (end >= here || SeekFromStart(file, here));
    }
    return StepForward(file, here, count);
}

bool FilePositionAndEnd(HFILE file, uint32_t* position, uint32_t* end) {
    uint32_t here = Move(file, 0, FILE_CURRENT);
    if (here == NO_POSITION) return false;
    *position = here;
    *end = Move(file, 0, FILE_END);
    return *end != NO_POSITION && SeekFromStart(file, here);
}
