// Joins the stub, the configuration block and an archive into a self-extractor:
//   0 .. configOffset              the stub, padded with zeros to the file alignment
//   configOffset .. archiveOffset  SfxConfig
//   archiveOffset ..               the archive (its offsets counted from byte 0 of the file)
//   .. end                         zeros up to the end of the _brovik_ section's raw data
// The _brovik_ section, the last entry of the section table, covers everything from configOffset.
#pragma once
#include <cstdint>
#include <string>

#include "builder/layout/output_plan.h"
#include "builder/image/pe_image.h"

enum class CrcMode { None, WholeStub, FromSections };

struct StubImage {
    Bytes head;                // the stub padded to 0x200: configOffset is head.size()
    PeLayout pe;
    uint32_t headerOffset = 0; // file offset of the SfxHeaderRecord
};

// Checks the stub (a PE32 image with exactly one header record, inside a section's data, not yet
// completed) and pads it. Refuses with "NAME: reason".
StubImage prepareStub(Bytes stub, const std::string& name);

struct HeaderValues {
    uint32_t endRecordOffset = 0;  // absolute; 0 = not checked
    uint32_t totalUncompressed = 0;
    uint32_t flags = 0;
    uint64_t partsBuild = 0;  // under SFX_PARTS: the build identifier its parts carry
    CrcMode crc = CrcMode::WholeStub;
};

// The plan of the finished file, archive given as a plan whose first byte lands at
// archiveOffset = configOffset + config size. Refuses with "SUBJECT: reason" when the file
// would exceed 4 GiB.
OutputPlan finishImage(StubImage stub, const Bytes& config, const OutputPlan& archive, const HeaderValues& values,
                       const std::string& subject);

// The self-check CRC of a finished head (file bytes 0 .. archiveOffset), the stub's own
// computation (codec/self_check.h): from byte 0, or under FromSections from the section table,
// to archiveOffset, the stubCrc field counted as zero. 0 for None.
uint32_t selfCheckCrc(const Bytes& head, uint32_t headerOffset, uint32_t archiveOffset, CrcMode mode);
