// --check on a spanned set: the set is read from its disk folders as mksfx wrote them
// (DIR/disk1, DIR/disk2, ...; the checked file is disk 1's self-extractor) and its entries are
// found as the stub finds them: local headers in file order, disk after disk, up to the first
// central directory header.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "builder/zip_input/input_file.h"
#include "builder/zip_input/zip_model.h"

struct SpannedSet {
    std::vector<std::string> diskFiles;    // in disk order
    std::unique_ptr<InputFile> data;       // the disks' archive bytes one after the other
    std::vector<ZipEntry> entries;         // dataOffset counts in data
    std::string failure;                   // why the set cannot be read; empty when it can
};

// path: disk 1's self-extractor (its folder must be named disk1); archiveOffset: where its part
// of the archive starts with --span-exe (the whole file of the other disks, and every .ZIP file
// of a set without it, belong to the archive).
SpannedSet readSpannedSet(const std::string& path, bool exeFiles, uint32_t archiveOffset);

// path: a self-extractor made with --parts; its parts are read from beside it (NAME.z02, ... up
// to the first that does not exist), each checked against the build identifier and its number.
SpannedSet readPartsSet(const std::string& path, uint32_t archiveOffset, uint32_t buildLow, uint32_t buildHigh);
