/*
 * Lays out one archive as a single OutputPlan whose recorded offsets are absolute, counted from
 * base, and derives the totals and encryption flag the header needs.
 */
#include "builder/layout/archive_layout.h"

SingleArchive layoutSingleArchive(const ZipArchive& archive, uint64_t base) {
    SingleArchive out;
    std::vector<uint64_t> localOffsets;
    for (const ZipEntry& e : archive.entries) {
        // Taken before the head is added, since plan.size() grows with every piece; adding base
        // turns the plan's length into a file offset.
        localOffsets.push_back(base + out.plan.size());
        out.plan.add(localRecordHead(e));
        out.plan.addInput(e.dataOffset, e.compressedSize);
        out.plan.add(dataDescriptor(e));
    }
    uint64_t directoryOffset = base + out.plan.size();
    // Central records follow entry order, all on disk 0, each pointing at the local offset saved
    // for the same index.
    for (size_t i = 0; i < archive.entries.size(); ++i) out.plan.add(centralRecord(archive.entries[i], 0, localOffsets[i]));
    EndRecordFields end;
    end.entriesOnThisDisk = end.totalEntries = archive.entries.size();
    end.directorySize = base + out.plan.size() - directoryOffset;
    end.directoryOffset = directoryOffset;
    out.plan.add(zip64EndRecords(end, base + out.plan.size()));
    // The end record lies after any ZIP64 records, so its offset is read only once they are in the
    // plan.
    out.endRecordOffset = base + out.plan.size();
    out.plan.add(endRecord(end, archive.comment));
    return out;
}

uint32_t totalUncompressedOf(const ZipArchive& archive) {
    uint64_t sum = 0;
    for (const ZipEntry& e : archive.entries) sum += e.uncompressedSize;
    if (sum > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    if (sum == 0 && !archive.entries.empty()) return 1;
    return uint32_t(sum);
}

bool anyEncrypted(const ZipArchive& archive) {
    for (const ZipEntry& e : archive.entries)
        if (e.encrypted()) return true;
    return false;
}
