#include "builder/layout/parts_layout.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "builder/common/build_error.h"
#include "builder/layout/span_layout.h"
#include "format/part_file.h"
#include "format/sfx_header.h"

namespace {

class Fnv64 {
public:
    void add(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001B3ull;
    }
    void add(const Bytes& b) {
        add64(b.size());
        add(b.data(), b.size());
    }
    void add64(uint64_t v) {
        uint8_t b[8];
        for (int i = 0; i < 8; ++i) b[i] = uint8_t(v >> (8 * i));
        add(b, 8);
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

// The parts of an earlier, longer build of the same name that follow the new last part: they
// would only mislead (the self-extractor never reads them). Only files that start with a part
// header are removed.
void removeLeftOverParts(const std::string& output, unsigned firstUnused) {
    for (unsigned part = firstUnused; part <= PART_MAX; ++part) {
        std::string name = partFileName(output, part);
        std::ifstream file(name, std::ios::binary);
        char magic[8] = {};
        if (!file || !file.read(magic, 8) || std::memcmp(magic, "BRVPART\x1A", 8) != 0) return;
        file.close();
        std::error_code ec;
        std::filesystem::remove(name, ec);
    }
}

}  // namespace

uint64_t partsBuildId(const Bytes& stubHead, const Bytes& config, const ZipArchive& archive,
                      const HeaderValues& values, uint64_t partSize) {
    Fnv64 h;
    h.add(stubHead);
    h.add(config);
    h.add64(values.flags);
    h.add64(values.totalUncompressed);
    h.add64(uint64_t(values.crc));
    h.add64(partSize);
    h.add64(archive.entries.size());
    for (const ZipEntry& e : archive.entries) h.add(centralRecord(e, 0, e.dataOffset));
    h.add(archive.comment);
    // 0 would read as "no identifier" to anyone who looks at the header record.
    return h.value() ? h.value() : 1;
}

std::vector<OutputPlan> layoutParts(const ZipArchive& archive, uint64_t archiveOffset, uint64_t partSize) {
    // The first part is a program file: its last section ends where the file ends, so it ends on a
    // 512-byte boundary (filled with zeros up to there when the archive goes on), and it stays
    // below 4 GiB, the largest program file Windows starts.
    uint64_t firstLimit = std::min<uint64_t>(partSize, 0xFFFFFFFFull) / PE_FILE_ALIGNMENT * PE_FILE_ALIGNMENT;
    if (firstLimit < archiveOffset + 4)
        refuse("--parts", "parts of " + std::to_string(partSize) + " bytes leave no room for the archive beside the "
                          "self-extractor's " + std::to_string(archiveOffset) + " bytes");
    DiskSpace first{archiveOffset, firstLimit, true};
    return layoutSpannedArchive(archive, first, partSize, PART_HEADER_SIZE, "--parts");
}

std::string partFileName(const std::string& output, unsigned part) {
    std::vector<char> name(output.size() + 6);
    PartFileName(name.data(), output.c_str(), uint16_t(part));
    return name.data();
}

void writeParts(StubImage stub, const Bytes& config, const ZipArchive& archive, const InputFile& input,
                HeaderValues values, const std::string& output, uint64_t partSize) {
    // The parts keep to the records of the 32-bit format, as disk sets do.
    for (const ZipEntry& e : archive.entries)
        if (e.needsZip64()) refuse("--parts", e.name + ": an entry of 4 GiB or more needs ZIP64, which parts do not carry");
    if (archive.entries.size() >= 0xFFFF) refuse("--parts", "65,535 entries or more need ZIP64, which parts do not carry");

    const uint64_t archiveOffset = stub.head.size() + config.size();
    values.partsBuild = partsBuildId(stub.head, config, archive, values, partSize);
    std::vector<OutputPlan> parts = layoutParts(archive, archiveOffset, partSize);

    // The later parts first, the program last: a failure leaves no new program that asks for
    // parts that were never written.
    for (unsigned i = 1; i < parts.size(); ++i) {
        Bytes header(PART_HEADER_SIZE);
        PartHeaderBytes(header.data(), uint16_t(i + 1), uint32_t(values.partsBuild), uint32_t(values.partsBuild >> 32));
        OutputPlan file;
        file.add(header);
        file.append(parts[i]);
        writePlan(file, input, partFileName(output, i + 1));
    }
    writePlan(finishImage(std::move(stub), config, parts[0], values, input.name()), input, output);
    removeLeftOverParts(output, unsigned(parts.size()) + 1);
}
