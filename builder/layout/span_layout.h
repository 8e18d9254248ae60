// Spanned sets: the archive spread over several disk files in the standard spanned ZIP layout
// (spanning signature first, each central directory record naming the disk of its local header
// and the offset in that disk's file, the end record naming its own disk and the directory's),
// arranged so that the stub, which reads the disks front to back, can walk it.
//
// What the stub's walk needs, and so what this layout guarantees:
// - A signature, a local header with its name and extra field, and an encrypted entry's 12-byte
//   encryption header are read with single reads that never cross a disk: they are never split.
//   The stub drops a short read at the end of a disk and reads again from the next disk's start,
//   so a disk that ends early loses nothing.
// - Entry data may be split anywhere: the stub's block reads continue on the next disk.
// - The data descriptor is skipped by a forward seek, which never changes the disk: it lies on the
//   same disk as the last byte of its entry's data.
// - Central directory records and the end record are not split (the ZIP format asks for it; the
//   stub stops at the first central directory record).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "builder/layout/output_plan.h"
#include "builder/image/sfx_image.h"
#include "builder/zip_input/zip_model.h"

struct DiskSpace {
    uint64_t base = 0;     // file offset of the first archive byte on the disk's file
    uint64_t limit = 0;    // the largest size the disk's file may reach
    bool aligned = false;  // when it ends before the archive does, it must end exactly at limit
};

// Lays the archive out over disks: the first disk as given, every further one with a file of at
// most laterLimit bytes whose archive bytes start at laterBase (what comes before them is the
// caller's). Returns each disk's archive bytes. Refuses with "OPTION: reason" when a disk cannot
// hold a record or the set needs more than 999 disks.
std::vector<OutputPlan> layoutSpannedArchive(const ZipArchive& archive, const DiskSpace& first, uint64_t laterLimit,
                                             uint64_t laterBase = 0, const std::string& option = "--span");

// What --span, --disks and --span-exe ask for.
struct SpanSettings {
    std::string output;    // the self-extractor's name, which names the disks' files
    uint64_t diskSize = 0;
    std::string disksDir;
    bool spanExe = false;  // every disk's file is a self-extractor (".EXE"), not an archive (".ZIP")
};

// Builds and writes the whole set below settings.disksDir (see mksfx --help).
void writeSpannedSet(StubImage stub, const Bytes& config, const ZipArchive& archive, const InputFile& input,
                     const HeaderValues& values, const SpanSettings& settings);

// "PKBACK# 001" for disk 1.
std::string volumeLabel(unsigned disk);
