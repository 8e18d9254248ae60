// Exact reads from the archive file: fixed-size records, entry names and forward skips.
#include "archive/archive_input.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/file_seek.h"

bool ReadExact(void* buffer, uint32_t size) {
    return _lread(ArchiveFile, buffer, size) == size;
}

// Format notes: a name cut by the end of a disk is a read error; no disk change is tried.
void ReadName(uint16_t length, char* buffer) {
    if (!ReadExact(buffer, length)) ReadError(READ_NAME);
    buffer[length] = 0;
}

// Moves ArchiveFile count bytes forward from where it stands (a damaged or hostile header may
// give 0xFFFFFFFF: the move never wraps or goes backwards). A seek the system refuses, or one
// that would pass 4 GiB - 1, is an I/O error.
static void SeekForward(uint64_t count) {
    // A count of 4 GiB - 1 and more passes the end of any file the stub reads.
    if (!SeekForwardBy(ArchiveFile, count > 0xFFFFFFFF ? 0xFFFFFFFF : (uint32_t)count))
        FatalError(CatalogueText(MSG_IO_ERROR));
}

// The bytes of the current disk's file behind the current position.
static uint32_t BytesLeftOnDisk() {
    uint32_t here, end;
    if (!FilePositionAndEnd(ArchiveFile, &here, &end)) FatalError(CatalogueText(MSG_IO_ERROR));
    return end > here ? end - here : 0;
}

// Format notes: in a single archive a skip past the end of the file shows up at the next read.
//   On a spanned set a skip crosses disks the way reading does: what the current disk's file
//   does not hold is skipped on the next disk, from its first byte (a skip that ends exactly at
//   the end of a disk stays there; the next read then asks for the next disk).
void SkipForward(uint64_t count) {
    if (SpannedSet) {
        for (uint32_t left = BytesLeftOnDisk(); count > left; left = BytesLeftOnDisk()) {
            count -= left;
            ChangeDisk((uint16_t)(CurrentDisk + 1), SpanFilesAreExe);
        }
    }
    SeekForward(count);
}
