// One file of the input packed into the spool: read once, its CRC taken on the way, deflated,
// stored instead when deflating does not make it smaller, encrypted when a password is given.
#pragma once
#include <atomic>
#include <cstdint>

#include "builder/packing/deflater.h"
#include "builder/packing/spool_file.h"
#include "builder/packing/tree_walk.h"
#include "builder/zip_input/zip_model.h"

struct PackResult {
    uint32_t crc = 0;
    uint16_t method = 0;
    uint64_t compressedSize = 0;  // the encryption header included
    uint64_t dataOffset = 0;      // in the spool
};

struct PackContext {
    SpoolFile& spool;
    const std::string* password;        // null: no encryption
    std::atomic<uint64_t>& bytesRead;  // the progress line's count, advanced as files are read
};

// Packs entry (a file) with the thread's own deflater. Refuses (BuildError) with "PATH: reason"
// when the file cannot be read or changes size while it is read.
PackResult packFile(const SourceEntry& entry, Deflater& deflater, PackContext& context);
