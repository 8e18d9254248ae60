// One extraction run: walks the ZIP records in file order from the archive start to the end
// record (on a spanned set, to the first central directory header).
#pragma once
#include <stdint.h>
#include "base/paths.h"
#include "codec/zipcrypt.h"
#include "format/zip_format.h"

extern LocalHeaderRecord LocalHeader;
extern char EntryName[ENTRY_NAME_BUFFER];
extern char CurrentFileName[ENTRY_NAME_BUFFER];
extern bool EntryHasDescriptor;
extern bool EntryEncrypted;      // the current entry's encryption bit: its data is decrypted
extern ZipKeys EntryKeys;        // the keys that decrypt it (CheckPassword sets them)
// The current entry's sizes: its local header's, or its ZIP64 field's where the header says
// 0xFFFFFFFF (EntryIsZip64). EntryDataLeft counts the entry's data bytes not yet read.
extern uint64_t EntryDataLeft;
extern uint64_t EntryUncompressedSize;
extern bool EntryIsZip64;        // its data descriptor, if any, holds 8-byte sizes

// The run's counters, zeroed by RunExtraction: bytes written (of the flushed blocks) and files
// completed.
extern uint64_t BytesDone;
extern uint32_t FilesDone;

// The record signatures, completed with their 'P' at start-up (CompleteSignatures), so that
// the image holds none of them whole.
extern uint8_t LocalHeaderSignature[5];
extern uint8_t CentralHeaderSignature[5];
extern uint8_t EndRecordSignature[5];
extern uint8_t SpanningSignature[5];
extern uint8_t OneDiskSpanMarker[5];
extern uint8_t Zip64EndRecordSignature[5];
extern uint8_t Zip64LocatorSignature[5];
void CompleteSignatures();

enum RunResult {
    RUN_COMPLETE = 0,    // the walk reached its end
    RUN_CANCELLED = 1,   // Cancel at the overwrite question
    RUN_FAILED = 2,      // a fatal error
    RUN_STOPPED = 3,     // the user stopped it: the abort question, Abort or Cancel in the disk dialogue
};

// Unzips the whole archive below DestinationFolder.
RunResult RunExtraction();
void WalkRecords();
void ReadLocalHeader();
void ReadCentralHeader();
void ReadEndRecord();
void ReadZip64EndRecord();
// Sets the entry's sizes from LocalHeader and, where it says 0xFFFFFFFF, from the ZIP64 field
// of its extra field (length 0: not read); a size marked without a field to give it is the
// damaged-archive error.
void TakeEntrySizes(const uint8_t* extra, uint16_t length);
// Reads the 12-byte encryption header of the current entry and checks it against
// StoredPassword: true when it fits, false without a password or with a wrong one.
bool CheckPassword();
