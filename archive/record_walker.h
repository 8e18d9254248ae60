// One extraction run: walks the ZIP records in file order from the archive start to the end
// record (on a spanned set, to the first central directory header).
#pragma once
#include <stdint.h>
#include "base/paths.h"
#include "format/zip_format.h"

extern LocalHeaderRecord LocalHeader;
extern char EntryName[ENTRY_NAME_BUFFER];
extern char CurrentFileName[ENTRY_NAME_BUFFER];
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
