// One extraction run: walks the ZIP records in file order from the archive start to the end
// record (on a spanned set, to the first central directory header).
#pragma once
#include <stdint.h>

#pragma pack(push, 1)
// The 26 bytes after a local file header's signature.
struct LocalHeaderRecord {
    uint16_t versionNeeded;
    uint16_t flags;            // bit 0 encrypted, bit 3 data descriptor follows
    uint16_t method;           // 0 stored, 8 deflated
    uint16_t dosTime;
    uint16_t dosDate;
    uint32_t crc32;
    uint32_t compressedSize;   // also the count of the entry's bytes not yet read
    uint32_t uncompressedSize;
    uint16_t nameLength;
    uint16_t extraLength;
};
#pragma pack(pop)
static_assert(sizeof(LocalHeaderRecord) == 26, "local header is 26 bytes");

enum { LOCAL_FLAG_ENCRYPTED = 0x0001, LOCAL_FLAG_DESCRIPTOR = 0x0008, DATA_DESCRIPTOR_SIZE = 16 };

extern LocalHeaderRecord LocalHeader;
extern char EntryName[264];
extern char CurrentFileName[264];
extern bool EntryHasDescriptor;

// The record signatures, completed with their 'P' at start-up (CompleteSignatures), so that
// the image holds none of them whole.
extern uint8_t LocalHeaderSignature[5];
extern uint8_t CentralHeaderSignature[5];
extern uint8_t EndRecordSignature[5];
extern uint8_t SpanningSignature[5];
extern uint8_t OneDiskSpanMarker[5];
void CompleteSignatures();

enum RunResult { RUN_COMPLETE = 0, RUN_CANCELLED = 1, RUN_FAILED = 2 };

// Unzips the whole archive below DestinationFolder; returns a RunResult.
int RunExtraction();
void WalkRecords();
void ReadLocalHeader();
void ReadCentralHeader();
void ReadEndRecord();
// Reads the 12-byte encryption header of the current entry and checks it against
// StoredPassword: 1 verified, 0 no password or wrong password.
int CheckPassword();
