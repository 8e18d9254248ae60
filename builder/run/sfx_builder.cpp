#include "builder/run/sfx_builder.h"

#include <filesystem>
#include <iostream>

#include "builder/layout/archive_layout.h"
#include "builder/run/archive_source.h"
#include "builder/common/build_error.h"
#include "builder/image/sfx_image.h"
#include "builder/layout/parts_layout.h"
#include "builder/layout/span_layout.h"
#include "builder/image/stub_branding.h"
#include "builder/common/run_command_check.h"
#include "builder/run/stub_locator.h"
#include "builder/run/system_folder.h"

namespace fs = std::filesystem;

namespace {

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

CrcMode crcModeFor(const Options& o) {
    if (o.noCrc) return CrcMode::None;
    return o.wholeImageCrc ? CrcMode::WholeStub : CrcMode::FromSections;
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

// Without --admin the self-extractor runs with the rights of whoever starts it: under Program
// Files or the Windows folder most users may not write, and the run fails there (exit code 2).
void warnAboutSystemFolder(const Options& o) {
    if (o.admin || o.quiet || !liesUnderSystemFolder(o.texts.folder)) return;
    std::cerr << "mksfx: warning: --folder '" << o.texts.folder
              << "' lies under Program Files or the Windows folder: only users who may write there can unzip"
                 " (add --admin to ask for administrator rights)\n";
}

// The stub with the options' icon, version resource and execution level, checked and padded.
StubImage loadStub(const Options& o, const std::string& stubPath) {
    warnAboutSystemFolder(o);
    Bytes stub = readWholeFile(stubPath);
    if (!o.iconFile.empty() || !o.versionInfo.empty() || o.admin)
        stub = brandStub(stub, stubPath, o.iconFile, o.versionInfo, o.admin);
    return prepareStub(std::move(stub), stubPath);
}

// What every build starts from, in this order: the configuration block, the stub (branded), the
// archive with its run command checked against it, and the header values that do not depend on
// where the archive is laid out (the end record's place is the layout's).
struct BuildMaterial {
    Bytes config;
    StubImage stub;
    ArchiveSource source;
    HeaderValues values;
};

BuildMaterial gatherMaterial(const Options& o, const std::string& stubPath) {
    BuildMaterial m{buildConfigBlock(o.texts), loadStub(o, stubPath), obtainArchive(o), {}};
    if (!o.texts.run.empty()) checkRunCommand(o.texts.run, m.source.archive);
    m.values.totalUncompressed = totalUncompressedOf(m.source.archive);
    m.values.flags = flagsFor(o, anyEncrypted(m.source.archive));
    m.values.crc = crcModeFor(o);
    return m;
}

}  // namespace

void checkOutputPath(const Options& o, const std::string& stubPath) {
    for (const std::string& input : o.inputs)
        if (sameFile(o.output, input)) refuse(o.output, "the output would overwrite the input " + input);
    if (sameFile(o.output, stubPath)) refuse(o.output, "the output would overwrite the stub");
}

void buildSelfExtractor(const Options& o) {
    std::string stubPath = o.stub.empty() ? defaultStubPath() : o.stub;
    checkOutputPath(o, stubPath);
    BuildMaterial m = gatherMaterial(o, stubPath);

    uint64_t archiveOffset = m.stub.head.size() + m.config.size();
    SingleArchive laid = layoutSingleArchive(m.source.archive, archiveOffset);
    absorbSectionFill(laid, m.source.archive, archiveOffset, m.config.size());
    m.values.endRecordOffset = uint32_t(laid.endRecordOffset);
    OutputPlan plan = finishImage(std::move(m.stub), m.config, laid.plan, m.values, m.source.subject);
    writePlan(plan, *m.source.data, o.output, !o.quiet);
}

// The end record of a set lies on its last disk or part: the header names none, and the stub
// skips the check for sets.
void buildSpannedSet(const Options& o) {
    std::string stubPath = o.stub.empty() ? defaultStubPath() : o.stub;
    BuildMaterial m = gatherMaterial(o, stubPath);
    const SpanSettings span = {o.output, o.spanSize, o.disksDir, o.spanExe};
    writeSpannedSet(std::move(m.stub), m.config, m.source.archive, *m.source.data, m.values, span);
}

void buildParts(const Options& o) {
    std::string stubPath = o.stub.empty() ? defaultStubPath() : o.stub;
    checkOutputPath(o, stubPath);
    BuildMaterial m = gatherMaterial(o, stubPath);
    writeParts(std::move(m.stub), m.config, m.source.archive, *m.source.data, m.values, o.output, o.partSize);
}
