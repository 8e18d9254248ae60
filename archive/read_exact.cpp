// Exact reads from the archive file: fixed-size records, entry names and forward skips.
#include "archive/archive_input.h"
#include "base/catalogue.h"
#include "base/errors.h"

bool ReadExact(void* buffer, uint32_t size) {
    return _lread(ArchiveFile, buffer, size) == size;
}

// Format notes: a name cut by the end of a disk is a read error; no disk change is tried.
void ReadName(uint16_t length, char* buffer) {
    if (!ReadExact(buffer, length)) ReadError(READ_NAME);
    buffer[length] = 0;
}

// The largest distance _llseek takes in one call: it takes a signed 32-bit distance.
static const uint32_t LARGEST_SEEK = 0x7FFFFFFF;

// Moves ArchiveFile count bytes forward from where it stands, in steps the signed distance can
// carry, so that no count (a damaged or hostile header may give 0xFFFFFFFF) ever moves it
// backwards. A seek the system refuses is an I/O error.
static void SeekForward(uint32_t count) {
    while (count != 0) {
        uint32_t step = count > LARGEST_SEEK ? LARGEST_SEEK : count;
        if (_llseek(ArchiveFile, (LONG)step, FILE_CURRENT) == HFILE_ERROR) FatalError(CatalogueText(MSG_IO_ERROR));
        count -= step;
    }
}

// The bytes of the current disk's file behind the current position.
static uint32_t BytesLeftOnDisk() {
    LONG here = _llseek(ArchiveFile, 0, FILE_CURRENT);
    LONG end = _llseek(ArchiveFile, 0, FILE_END);
    if (here == HFILE_ERROR || end == HFILE_ERROR || _llseek(ArchiveFile, here, FILE_BEGIN) != here)
        FatalError(CatalogueText(MSG_IO_ERROR));
    return end > here ? (uint32_t)(end - here) : 0;
}

// Format notes: in a single archive a skip past the end of the file shows up at the next read.
//   On a spanned set a skip crosses disks the way reading does: what the current disk's file
//   does not hold is skipped on the next disk, from its first byte (a skip that ends exactly at
//   the end of a disk stays there; the next read then asks for the next disk).
void SkipForward(uint32_t count) {
    if (SpannedSet) {
        for (uint32_t left = BytesLeftOnDisk(); count > left; left = BytesLeftOnDisk()) {
            count -= left;
            ChangeDisk((uint16_t)(CurrentDisk + 1), SpanFilesAreExe);
        }
    }
    SeekForward(count);
}
