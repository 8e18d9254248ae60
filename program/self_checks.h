// The checks by which the stub convinces itself at start-up that its file is complete and
// unchanged, and the reading of the configuration block, in the order start-up runs them after
// OpenArchive (archive/archive_input.h) has opened the file.
#pragma once
#include <stdint.h>

// The self-check: CRC-32 of the file's first length bytes (from the section table on under
// SFX_CRC_FROM_SECTIONS), with the header's stubCrc field counted as zero, against expected.
// Returns only when they match; HeaderCorrupt otherwise.
void VerifySelfCrc(uint32_t length, uint32_t expected);
// The configuration block: reads SfxConfig into DestinationFolder, StartupMessage, Caption and
// InfoText (string 1, a text line, is checked and not kept). A block longer than SFX_CONFIG_MAX,
// with a string longer than its limit or fewer than five NULs is refused with HeaderCorrupt.
void ReadSfxConfig();
// The archive end: the end-of-central-directory signature at endRecordOffset; MSG_DAMAGED
// otherwise.
void CheckArchiveEnd();
// The entry point: true when the stored entry point equals the AddressOfEntryPoint of the file's own PE
// header (read through a second handle); false on any failure on the way.
bool CheckEntryPoint();
