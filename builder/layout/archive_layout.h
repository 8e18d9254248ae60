// The archive as mksfx writes it behind the stub: every entry in central-directory order as local
// header, name, extra field, data and (flag bit 3) a data descriptor with its signature, then the
// central directory, the ZIP64 end record and locator when the entry count or an offset needs
// them, and the end record with the input's comment. Offsets count from byte 0 of the file that
// holds the archive: the form the stub accepts (the contract in format/zip_format.h), which is why
// the archive is rebuilt rather than copied.
#pragma once
#include <cstdint>

#include "builder/layout/output_plan.h"
#include "builder/zip_input/zip_model.h"

struct SingleArchive {
    OutputPlan plan;
    uint64_t endRecordOffset = 0;  // absolute
};

// base: the file offset at which the archive's first byte will lie (archiveOffset).
SingleArchive layoutSingleArchive(const ZipArchive& archive, uint64_t base);

// Sum of the entries' uncompressed sizes, held at 0xFFFFFFFF when larger and raised to 1 when an
// archive with entries sums to 0, so the stub's progress division never divides by zero.
uint32_t totalUncompressedOf(const ZipArchive& archive);

bool anyEncrypted(const ZipArchive& archive);
