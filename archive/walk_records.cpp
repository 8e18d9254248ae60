// The walk over the ZIP records in file order, from the first local header to the end record
// (on a spanned set, to the first central directory header). The central directory is only
// stepped over; its offsets are never used to find entries.
#include "archive/archive_input.h"
#include "archive/record_walker.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "format/sfx_header.h"

LocalHeaderRecord LocalHeader;
char EntryName[ENTRY_NAME_BUFFER];
char CurrentFileName[ENTRY_NAME_BUFFER];
bool EntryHasDescriptor;
bool EntryEncrypted;
ZipKeys EntryKeys;

// Local headers met by this walk, to be compared with the count the end record declares.
static uint32_t EntriesWalked;
// The entry counts of a ZIP64 end record met before the end record (Zip64EndSeen).
static bool Zip64EndSeen;
static uint64_t Zip64EntriesOnThisDisk;
static uint64_t Zip64TotalEntries;

static bool IsSignature(const uint8_t* read, const uint8_t* signature) {
    return BytesEqual(read, signature, 4);
}

// Format notes: on a spanned set a signature cut by the end of a disk is read again whole from
// the next disk's file (what the short read got is dropped), and unknown bytes are passed over
// four at a time. In a single archive anything unknown between records, like the data-descriptor
// signature, is an invalid header.
void WalkRecords() {
    EntriesWalked = 0;
    Zip64EndSeen = false;
    uint8_t signature[4];
    for (;;) {
        if (!ReadExact(signature, 4)) {
            if (!SpannedSet) ReadError(READ_SIGNATURE);
            ChangeDisk((uint16_t)(CurrentDisk + 1), SpanFilesAreExe);
            if (!ReadExact(signature, 4)) ReadError(READ_SIGNATURE_NEXT_DISK);
        }
        if (IsSignature(signature, LocalHeaderSignature)) {
            EntriesWalked++;
            ReadLocalHeader();
        } else if (IsSignature(signature, SpanningSignature)) {
            if (!SpannedSet) FatalError(CatalogueText(MSG_INVALID_HEADER));
        } else if (IsSignature(signature, CentralHeaderSignature)) {
            if (SpannedSet) return;
            ReadCentralHeader();
        } else if (IsSignature(signature, EndRecordSignature)) {
            ReadEndRecord();
            return;
        } else if (!SpannedSet && IsSignature(signature, Zip64EndRecordSignature)) {
            ReadZip64EndRecord();
        } else if (!SpannedSet && IsSignature(signature, Zip64LocatorSignature)) {
            SkipForward(ZIP64_LOCATOR_SIZE - SIGNATURE_SIZE);
        } else if (IsSignature(signature, OneDiskSpanMarker)) {
            // the marker of a set that fitted on one disk: nothing to do
        } else if (!SpannedSet) {
            FatalError(CatalogueText(MSG_INVALID_HEADER));
        }
    }
}

void ReadCentralHeader() {
    CentralHeaderRecord header;
    if (!ReadExact(&header, sizeof header)) ReadError(READ_CENTRAL_HEADER);
    if (header.nameLength > SFX_NAME_MAX) FatalError(CatalogueText(MSG_NAME_TOO_LONG));
    ReadName(header.nameLength, EntryName);
    SkipForward(header.extraLength);
    SkipForward(header.commentLength);
}

// Format notes: the ZIP64 end record's size field counts the bytes after it: the fixed fields
//   (the entry counts are read), then extensible data, skipped. One too short for its fixed
//   fields is an invalid header.
void ReadZip64EndRecord() {
    Zip64EndRecordBody record;
    if (!ReadExact(&record, sizeof record)) ReadError(READ_END_RECORD);
    if (record.recordSize < ZIP64_END_RECORD_FIXED_SIZE) FatalError(CatalogueText(MSG_INVALID_HEADER));
    Zip64EndSeen = true;
    Zip64EntriesOnThisDisk = record.entriesOnThisDisk;
    Zip64TotalEntries = record.totalEntries;
    SkipForward(record.recordSize - ZIP64_END_RECORD_FIXED_SIZE);
}

// Format notes: an end record met before as many local headers as it counts (a single archive
//   counts them twice, on this disk and in all) means the walk missed entries, whatever lies
//   behind it: the archive is damaged. A count of 0xFFFF is the ZIP64 end record's when one came
//   before; else, like every count, it is taken as stored.
void ReadEndRecord() {
    EndRecordBody record;
    if (!ReadExact(&record, sizeof record)) ReadError(READ_END_RECORD);
    uint64_t onThisDisk = record.entriesOnThisDisk, total = record.totalEntries;
    if (Zip64EndSeen && onThisDisk == 0xFFFF) onThisDisk = Zip64EntriesOnThisDisk;
    if (Zip64EndSeen && total == 0xFFFF) total = Zip64TotalEntries;
    if (total != EntriesWalked || onThisDisk != EntriesWalked) FatalError(CatalogueText(MSG_DAMAGED));
    SkipForward(record.commentLength);
}
