// Exact reads from the archive file: fixed-size records, entry names and forward skips.
#include "archive/archive_input.h"

bool ReadExact(void* buffer, uint32_t size) {
    return _lread(ArchiveFile, buffer, size) == size;
}

// Format notes: a name cut by the end of a disk is a read error; no disk change is tried.
void ReadName(uint16_t length, char* buffer) {
    if (!ReadExact(buffer, length)) ReadError(READ_NAME);
    buffer[length] = 0;
}

// _llseek takes a signed distance: a count of 2 GiB or more, as a damaged or hostile header may
// give, would move backwards and could make the walk revisit records for ever. Larger counts
// are therefore moved in two forward steps. The result is not examined: a skip past the end
// shows up at the next read.
void SkipForward(uint32_t count) {
    const uint32_t largestStep = 0x7FFFFFFF;
    if (count > largestStep) {
        _llseek(ArchiveFile, (LONG)largestStep, FILE_CURRENT);
        count -= largestStep;
    }
    if (count != 0) _llseek(ArchiveFile, (LONG)count, FILE_CURRENT);
}
