#include "builder/sfx_builder.h"

#include <filesystem>

#include "builder/archive_layout.h"
#include "builder/build_error.h"
#include "builder/sfx_image.h"
#include "builder/span_layout.h"
#include "builder/stub_locator.h"
#include "builder/zip_reader.h"

namespace fs = std::filesystem;

namespace {

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

CrcMode crcModeFor(const Options& o) {
    if (o.noCrc) return CrcMode::None;
    return o.crcFromSections ? CrcMode::FromSections : CrcMode::WholeStub;
}

// The _brovik_ section's raw data is rounded up to 0x200 bytes with zeros after the end record.
// Counted into the archive comment, those zeros are part of the archive, so ZIP tools see no
// trailing bytes (7z warns about them); tools that show the comment stop at its first NUL, and the
// stub skips the comment unread. A comment too long to grow leaves the zeros outside.
void absorbSectionFill(SingleArchive& laid, const ZipArchive& archive, uint64_t archiveOffset, uint64_t configSize) {
    uint64_t content = configSize + laid.plan.size();
    uint64_t fill = alignUp(content, PE_FILE_ALIGNMENT) - content;
    uint64_t commentSize = archive.comment.size() + fill;
    if (fill == 0 || commentSize > 0xFFFF) return;
    Bytes length;
    append16(length, uint16_t(commentSize));
    laid.plan.overwrite(laid.endRecordOffset - archiveOffset + END_RECORD_COMMENT_LENGTH_AT, length);
    laid.plan.addZeros(fill);
}

}  // namespace

void checkOutputPath(const Options& o, const std::string& stubPath) {
    if (sameFile(o.output, o.input)) refuse(o.output, "the output would overwrite the input archive");
    if (sameFile(o.output, stubPath)) refuse(o.output, "the output would overwrite the stub");
}

void buildSelfExtractor(const Options& o) {
    std::string stubPath = o.stub.empty() ? defaultStubPath() : o.stub;
    checkOutputPath(o, stubPath);
    Bytes config = buildConfigBlock(o.texts);
    StubImage stub = prepareStub(readWholeFile(stubPath), stubPath);
    DiskInput input(o.input);
    ZipArchive archive = readZip(input);

    uint64_t archiveOffset = stub.head.size() + config.size();
    SingleArchive laid = layoutSingleArchive(archive, archiveOffset);
    absorbSectionFill(laid, archive, archiveOffset, config.size());
    HeaderValues values;
    values.endRecordOffset = uint32_t(laid.endRecordOffset);
    values.totalUncompressed = totalUncompressedOf(archive);
    values.flags = flagsFor(o, anyEncrypted(archive));
    values.crc = crcModeFor(o);
    OutputPlan plan = finishImage(std::move(stub), config, laid.plan, values, o.input);
    writePlan(plan, input, o.output);
}

void buildSpannedSet(const Options& o) {
    std::string stubPath = o.stub.empty() ? defaultStubPath() : o.stub;
    Bytes config = buildConfigBlock(o.texts);
    StubImage stub = prepareStub(readWholeFile(stubPath), stubPath);
    DiskInput input(o.input);
    ZipArchive archive = readZip(input);

    HeaderValues values;
    values.endRecordOffset = 0;  // the end record lies on the last disk; the stub skips the check for sets
    values.totalUncompressed = totalUncompressedOf(archive);
    values.flags = flagsFor(o, anyEncrypted(archive));
    values.crc = crcModeFor(o);
    writeSpannedSet(std::move(stub), config, archive, input, values, o);
}
