// One extraction run of the fuzz target: the input's layout, the run and its checks. Shared by
// the libFuzzer entry (extraction_fuzz_target.cpp) and the replay program.
//
// Input layout: a 20-byte run header, the password's bytes, then the file. Numbers are
// little-endian.
//   0      options: bit 0 a password is given, 1 overwrite without asking, 2 the destination
//          folder exists beforehand, 3 a spanned set in drive A:, 4 the set's files are .EXE
//   1      password length (with bit 0; the bytes follow the header; 0 gives no password)
//   2      the user's stop: StopRequested says yes at its n-th call (0: never)
//   3      spanned set: the disk in drive A: at the start (n % (disks + 1); 0: none)
//   4..7   the user's answers: 16 choices of 2 bits, low bits first, one per box
//   8..11  archive offset (SfxHeader.archiveOffset): the bytes of the file before the archive
//   12..15 single file: the size of a stretch of zero bytes inserted into the file
//   16..17 single file: where that stretch starts (clamped to the file's size)
//   12..17 spanned set: the sizes of disks 1, 2 and 3 (16 bits each); disk 4 holds the rest
//   18     spanned set: the user's 4 disk choices of 2 bits (standin::DiskChoice)
//   19     the room on drive C: for what the run writes, in KiB (0: no limit): the drive fills up
// Option bit 5: single file: the destination holds, before the run, an older file under the name
//   of every file entry that the reference walk finds (what a replacement must not lose).
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

enum { RUN_HEADER_SIZE = 20 };

enum : uint8_t {
    RUN_PASSWORD = 0x01,
    RUN_OVERWRITE = 0x02,
    RUN_DESTINATION_EXISTS = 0x04,
    RUN_SPANNED = 0x08,
    RUN_SPAN_EXE = 0x10,
    RUN_OLD_FILES = 0x20,
};

// What a run came to, for the replay program's expectations.
struct RunOutcome {
    bool ran = false;              // false when the input is shorter than the header
    int result = -1;               // RunResult
    std::string errorText;         // the text of the last error box, if any
    size_t filesCreated = 0;       // by the run (files there before it not counted)
    size_t filesLeft = 0;          // of those, still there after it
    std::string knownFinding;      // the first known finding of the run, if any
};

// Runs the input with every check of the target; a broken invariant aborts (unless it is a
// known finding named in EXTRACTION_FUZZ_KNOWN, see extraction_fuzz_target.cpp).
RunOutcome RunFuzzInput(const uint8_t* data, size_t size);
