// The stub's walk over a spanned set, in the tests' own words: disk files read front to back,
// a short signature or local-header read dropped and repeated on the next disk, names and
// encryption headers read without a disk change, data read in blocks of up to 2048 bytes that go
// on on the next disk, descriptors and extra fields skipped by seeks that never change the disk,
// the walk ending at the first central directory header.
#pragma once
#include <string>
#include <vector>

#include "test_support.h"

struct WalkedEntry {
    std::string name;
    Bytes data;  // the entry's data as stored (encryption header included)
};

struct WalkResult {
    std::vector<WalkedEntry> entries;
    std::string failure;       // empty when the walk reached the central directory
    unsigned zeroGroups = 0;   // 4-byte groups of zero padding passed over
};

// disks[i] is the whole file of disk i + 1; the walk starts at disks[0][start].
WalkResult walkSpannedSet(const std::vector<Bytes>& disks, size_t start);

// The entries of a plain ZIP file as the tests' reader sees them: name and stored data.
std::vector<WalkedEntry> entriesOf(const Bytes& zip);
