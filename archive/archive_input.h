// The archive file as every other part reads it: opening, exact reads with numbered read
// errors, entry names, the block refill behind the decoder's ByteSource (decrypting on the way),
// and the disk change of sets spread over several disks.
#pragma once
#include <stdint.h>
#include "base/win.h"
#include "format/disk_label.h"

enum {
    INPUT_BLOCK_SIZE = 2048,
    // The input block as start-up allocates it: 20 spare bytes behind the block, which no read
    // fills and the decoder never reads.
    INPUT_BUFFER_ALLOC = INPUT_BLOCK_SIZE + 20,
};

// Read error codes shown as " <code>" behind MSG_READ_ERROR.
enum ReadErrorCode {
    READ_NAME = 1,
    READ_DATA_BLOCK = 2,
    READ_LOCAL_HEADER_NEXT_DISK = 3,
    READ_LOCAL_HEADER = 4,
    READ_CENTRAL_HEADER = 6,
    READ_END_RECORD = 7,
    READ_SIGNATURE_NEXT_DISK = 8,
    READ_SIGNATURE = 9,
    READ_ENCRYPTION_HEADER = 14,
};

extern HFILE ArchiveFile;        // 0 while closed
extern uint16_t CurrentDisk;     // starts at 1; set only by ChangeDisk
extern bool SpannedSet;          // SFX_SPANNED
extern bool SpanFilesAreExe;     // SFX_SPAN_EXE
extern bool PartsInFolder;       // SFX_PARTS: the disks are the parts beside the program
extern uint8_t* InputBuffer;     // INPUT_BUFFER_ALLOC bytes allocated, INPUT_BLOCK_SIZE used

// Opens SelfPath as ArchiveFile (read, deny write); HeaderCorrupt on failure.
void OpenArchive();
// Reads an entry name of length bytes into buffer and stores a NUL after it; read error 1.
void ReadName(uint16_t length, char* buffer);
// MSG_READ_ERROR with SelfPath and " <code>"; FatalError.
[[noreturn]] void ReadError(int code);
// ChangeDisk's useExe: which of a disk's files holds the archive, the self-extractor itself
// (".EXE") or the archive beside it (".ZIP"); see DiskFileName.
const bool DISK_FILE_EXE = true, DISK_FILE_ZIP = false;
// Returns only with the archive file of disk `wanted` open at its first byte.
void ChangeDisk(uint16_t wanted, bool useExe);
// ChangeDisk of a self-extractor with parts: opens part `wanted` (1: the program itself) behind
// its checked part header, asking only when the part's file cannot be opened.
void OpenPart(uint16_t wanted);
// Disk number from the volume label of root ("A:"), or DISK_NUMBER_INVALID.
uint16_t ReadDiskNumber(const char* root);
// One _lread of size bytes; true when exactly size bytes arrived.
bool ReadExact(void* buffer, uint32_t size);
// Moves ArchiveFile count bytes forward from its current position, never backwards whatever the
// count; on a spanned set across disk ends (asking for the next disk). A failed seek is
// MSG_IO_ERROR.
void SkipForward(uint64_t count);
