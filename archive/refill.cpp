// The file side of the decoder's ByteSource: loads the current entry's compressed data block by
// block into InputBuffer and decrypts each block in place while the entry is encrypted.
//
// The remaining count is EntryDataLeft: every block read is subtracted from it, so the input
// never reads past the entry's data into the next record.
#include "archive/archive_input.h"
#include "archive/record_walker.h"
#include "codec/inflate.h"
#include "codec/zipcrypt.h"

// Entry assumptions: ArchiveFile stands at the entry's next unread data byte;
//   EntryDataLeft counts the entry's bytes not yet read.
// On return: n bytes at InputBuffer (decrypted while EntryEncrypted), InputCursor at the first,
//   InputCount = n - 1 (the caller hands out the first at once), or 0 when n is 0.
// Format notes: on a spanned set a block cut by the end of a disk's file is accepted short, and
//   when the old disk had nothing left the whole block comes from the next disk's first byte.
//   Without a spanned set every short read is an error.
unsigned Refill() {
    uint64_t remaining = EntryDataLeft;
    if (remaining == 0) {
        InputCount = 0;
        return 0;
    }
    int32_t want = remaining < INPUT_BLOCK_SIZE ? (int32_t)remaining : INPUT_BLOCK_SIZE;
    int32_t n = _lread(ArchiveFile, InputBuffer, want);
    if (SpannedSet && n != want && n != -1) {
        ChangeDisk((uint16_t)(CurrentDisk + 1), SpanFilesAreExe);
        if (n == 0) n = _lread(ArchiveFile, InputBuffer, want);
        if (n != -1) want = n;
    }
    if (n != want) ReadError(READ_DATA_BLOCK);

    EntryDataLeft = remaining - (uint32_t)n;
    InputCursor = InputBuffer;
    if (EntryEncrypted) DecryptBytes(&EntryKeys, InputBuffer, (uint32_t)n);
    InputCount = n > 0 ? n - 1 : 0;
    return (unsigned)n;
}
