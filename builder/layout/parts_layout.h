// Self-extractors in parts beside each other (mksfx --parts): the archive laid out as a set
// spread over disks (span_layout.h) whose disk 1 is the self-extractor itself, as under
// --span-exe, and whose further disks are the files NAME.z02, NAME.z03, ... in the same folder,
// each led by the part header of format/part_file.h.
#pragma once
#include <cstdint>
#include <string>

#include "builder/image/sfx_image.h"
#include "builder/zip_input/zip_model.h"

// The build identifier that the header record and every part carry: a 64-bit FNV-1a hash of the
// stub, the configuration block, the header values, the part size and every central directory
// record (names, times, sizes, CRCs) and the archive comment. The same inputs and options give
// the same identifier (and the same bytes); a change to any of them gives another.
uint64_t partsBuildId(const Bytes& stubHead, const Bytes& config, const ZipArchive& archive,
                      const HeaderValues& values, uint64_t partSize);

// The parts' archive bytes: [0] behind the configuration of the self-extractor, [1..] behind
// each later part's header. Refuses with "--parts: reason".
std::vector<OutputPlan> layoutParts(const ZipArchive& archive, uint64_t archiveOffset, uint64_t partSize);

// Writes output (the first part) and its further parts; values.flags must hold SFX_PARTS. Refuses with
// "--parts: reason" or "PATH: reason".
void writeParts(StubImage stub, const Bytes& config, const ZipArchive& archive, const InputFile& input,
                HeaderValues values, const std::string& output, uint64_t partSize);

// The file name of part `part` (2 and on) of the self-extractor at output, as the stub makes it.
std::string partFileName(const std::string& output, unsigned part);
