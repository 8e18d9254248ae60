#include "builder/image/sfx_image.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <algorithm>

#include "builder/common/build_error.h"
#include "builder/common/crc32.h"
#include "codec/self_check.h"
#include "format/sfx_header.h"

namespace {

const uint32_t kBrovikCharacteristics = 0xE2000040;  // initialised data, discardable, executable, readable, writable
// The Windows loader does not start a program file of 4 GiB or more, Authenticode tools do not
// sign one, and the stub's file positions are unsigned 32-bit: a self-extractor ends below 4 GiB.
const uint64_t kLargestSelfExtractor = 0xFFFFFFFF;
// The loader maps only this much of the _brovik_ section: the stub reads its configuration and
// archive from its file, never from memory, and a section mapped whole would put the archive's
// size into the image (a self-extractor of 1.5 GB may not find that much address space).
const uint64_t kMappedBrovikSize = 0x1000;

uint32_t findHeaderRecord(const Bytes& stub, const std::string& name) {
    const uint8_t* magic = reinterpret_cast<const uint8_t*>(SFX_MAGIC_BYTES);
    const uint32_t size = uint32_t(stub.size());
    int32_t found = FindSfxMagic(stub.data(), 0, size, magic);
    if (found < 0) refuse(name, "not a usable stub: no header record (magic QKT\\x01sfx\\x02 not found)");
    // The stub takes the first copy as its own record: a second would leave mksfx and the stub
    // free to disagree.
    if (FindSfxMagic(stub.data(), uint32_t(found) + 1, size, magic) >= 0)
        refuse(name, "not a usable stub: its header record's magic occurs more than once");
    if (size_t(found) + sizeof(SfxHeaderRecord) > stub.size()) refuse(name, "not a usable stub: its header record is cut short");
    return uint32_t(found);
}

void putHeaderField32(Bytes& head, uint32_t record, size_t field, uint32_t value) { put32(&head[record + field], value); }
void putHeaderField16(Bytes& head, uint32_t record, size_t field, uint16_t value) { put16(&head[record + field], value); }

}  // namespace

StubImage prepareStub(Bytes stub, const std::string& name) {
    StubImage out;
    out.pe = readPe(stub, name);
    out.headerOffset = findHeaderRecord(stub, name);
    bool inSection = false;
    for (const PeSection& s : out.pe.sections)
        inSection |= out.headerOffset >= s.pointerToRawData &&
                     uint64_t(out.headerOffset) + sizeof(SfxHeaderRecord) <= uint64_t(s.pointerToRawData) + s.sizeOfRawData;
    if (!inSection) refuse(name, "not a usable stub: its header record lies outside its sections' data");
    if (get16(&stub[out.headerOffset + offsetof(SfxHeaderRecord, completeMarker)]) != 0)
        refuse(name, "not a usable stub: its header record is already filled in (a finished self-extractor?)");
    stub.resize(static_cast<size_t>(alignUp(stub.size(), PE_FILE_ALIGNMENT)), 0);
    out.head = std::move(stub);
    return out;
}

uint32_t selfCheckCrc(const Bytes& head, uint32_t headerOffset, uint32_t archiveOffset, CrcMode mode) {
    if (mode == CrcMode::None) return 0;
    uint32_t crc = 0;
    const uint32_t flags = mode == CrcMode::FromSections ? uint32_t(SFX_CRC_FROM_SECTIONS) : 0u;
    if (!selfCheckCrcOf(head, headerOffset, archiveOffset, flags, crc))
        return 0;  // cannot happen for a stub readPe accepted
    return crc;
}

OutputPlan finishImage(StubImage stub, const Bytes& config, const OutputPlan& archive, const HeaderValues& v,
                       const std::string& subject) {
    Bytes& head = stub.head;
    const uint32_t configOffset = uint32_t(head.size());
    const uint64_t contentSize = config.size() + archive.size();
    const uint64_t rawSize = alignUp(contentSize, PE_FILE_ALIGNMENT);
    if (configOffset + rawSize > kLargestSelfExtractor)
        refuse(subject, "the self-extractor would reach 4 GiB (" + std::to_string(configOffset + rawSize) +
                            " bytes); Windows does not start a program file of 4 GiB or more and code signing "
                            "tools do not sign one");
    const uint32_t archiveOffset = configOffset + uint32_t(config.size());

    const uint32_t mappedSize = uint32_t(std::min(contentSize, kMappedBrovikSize));
    appendSection(head, stub.pe, {"_brovik_", configOffset, uint32_t(rawSize), mappedSize, kBrovikCharacteristics},
                  subject);
    head.insert(head.end(), config.begin(), config.end());

    const uint32_t r = stub.headerOffset;
    putHeaderField32(head, r, offsetof(SfxHeaderRecord, stubCrc), 0);
    putHeaderField32(head, r, offsetof(SfxHeaderRecord, archiveOffset), archiveOffset);
    putHeaderField32(head, r, offsetof(SfxHeaderRecord, configOffset), configOffset);
    putHeaderField32(head, r, offsetof(SfxHeaderRecord, endRecordOffset), v.endRecordOffset);
    putHeaderField32(head, r, offsetof(SfxHeaderRecord, totalUncompressed), v.totalUncompressed);
    putHeaderField32(head, r, offsetof(SfxHeaderRecord, flags), v.flags);
    putHeaderField32(head, r, offsetof(SfxHeaderRecord, partsBuildLow), uint32_t(v.partsBuild));
    putHeaderField32(head, r, offsetof(SfxHeaderRecord, partsBuildHigh), uint32_t(v.partsBuild >> 32));
    putHeaderField16(head, r, offsetof(SfxHeaderRecord, reserved40), 0);
    putHeaderField16(head, r, offsetof(SfxHeaderRecord, completeMarker), 0xFFFF);
    putHeaderField32(head, r, offsetof(SfxHeaderRecord, reserved44), SFX_RESERVED44_VALUE);
    putHeaderField32(head, r, offsetof(SfxHeaderRecord, reserved48), 0);
    putHeaderField16(head, r, offsetof(SfxHeaderRecord, reserved52), 0);
    putHeaderField32(head, r, offsetof(SfxHeaderRecord, entryPoint), stub.pe.entryPoint);
    putHeaderField16(head, r, offsetof(SfxHeaderRecord, reserved58), 0);
    // Last: the CRC covers every byte written above.
    putHeaderField32(head, r, offsetof(SfxHeaderRecord, stubCrc), selfCheckCrc(head, r, archiveOffset, v.crc));

    OutputPlan plan;
    plan.add(std::move(head));
    plan.append(archive);
    plan.addZeros(rawSize - contentSize);
    return plan;
}
