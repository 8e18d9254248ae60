/*
 * Checks a finished self-extractor as its stub would at start-up, and prints what it finds.
 * checkSelfExtractor reads the head of the file, finds the header record and refuses files that
 * are not complete self-extractors. It then lists the flags, execution level and configuration
 * strings. Each test goes through a Report, which prints a verdict line and remembers whether any
 * test failed; the function returns that memory. The entries come from the spanned set when the
 * flags name one, otherwise from the central directory, and each is decoded by verifyEntry.
 */
#include "builder/check/check_mode.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#include "builder/layout/archive_layout.h"
#include "builder/common/build_error.h"
#include "builder/common/crc32.h"
#include "builder/check/entry_verifier.h"
#include "builder/check/spanned_set.h"
#include "builder/zip_input/input_file.h"
#include "builder/image/manifest.h"
#include "builder/common/run_command_check.h"
#include "builder/image/pe_image.h"
#include "builder/image/sfx_image.h"
#include "builder/zip_input/zip_reader.h"
#include "codec/self_check.h"
#include "format/sfx_header.h"

namespace {

// 16 << 20 = 16777216 bytes, or the whole file when it is shorter. The archive and configuration
// offsets must also fall inside this much, because the configuration strings are read from it.
const uint64_t kLongestStub = 16u << 20;  // the header record is looked for in this much of the file

// Pairs one header flag bit with the word printed for it. kFlagNames is walked in table order, so
// the printed list follows this table rather than the bit order.
struct FlagName {
    uint32_t flag;
    const char* name;
};
const FlagName kFlagNames[] = {
    {SFX_OVERWRITE, "overwrite"},        {SFX_CAPTION, "caption"},         {SFX_PASSWORD, "password"},
    {SFX_AUTO, "auto"},                  {SFX_CRC_FROM_SECTIONS, "crc-from-sections"},
    {SFX_SPANNED, "spanned"},            {SFX_SPAN_EXE, "span-exe"},       {SFX_CAPTION_TITLE, "caption-title"},
    {SFX_STARTUP_QUERY, "query"},        {SFX_STARTUP_OKCANCEL, "okcancel"},
    {SFX_RUN_WAIT, "wait"},              {SFX_RUN_TEMP, "temp"},           {SFX_PARTS, "parts"},
};

// Fixed-width lower-case hex with a 0x prefix: hex(0x1F) gives "0x0000001f". A value wider than
// digits is printed in full, not cut.
std::string hex(uint64_t v, int digits = 8) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llx", digits, (unsigned long long)v);
    return text;
}

// Only newlines and double quotes are escaped, so a configuration string always prints on one
// line: a"b becomes "a\"b".
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) out += c == '\n' ? std::string("\\n") : c == '"' ? std::string("\\\"") : std::string(1, c);
    return out + "\"";
}

// Unpacks the MS-DOS fields. The date holds years since 1980 in its top seven bits, the month in
// the next four and the day in the low five; the time holds hours, minutes and halved seconds.
// Time 0x6C2F gives 13, 33 and 15 × 2 = 30 seconds, so 13:33:30.
std::string dosStamp(uint16_t date, uint16_t time) {
    char text[20];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1980 + (date >> 9), (date >> 5) & 15u, date & 31u,
                  time >> 11, (time >> 5) & 63u, (time & 31u) * 2);
    return text;
}

// Collects the verdicts of one run. quiet silences only standard output, so failures still reach
// standard error, and allHold_ is never set back once cleared.
class Report {
public:
    Report(std::string file, bool quiet) : file_(std::move(file)), quiet_(quiet) {}
    void line(const std::string& text) {
        if (!quiet_) std::cout << text << "\n";
    }
    // One check: printed with its verdict; a failure also as "mksfx: FILE: what: detail" on stderr.
    void check(const std::string& what, bool holds, const std::string& detail) {
        // A holding check prints no parenthesis when its detail is empty. A failing check with no
        // detail says just "fails" on standard error.
        line("  " + what + ": " + (holds ? "holds" : "FAILS") + (detail.empty() ? "" : " (" + detail + ")"));
        if (!holds) {
            std::cerr << "mksfx: " << file_ << ": " << what << ": " << (detail.empty() ? "fails" : detail) << "\n";
            allHold_ = false;
        }
    }
    bool allHold() const { return allHold_; }

private:
    std::string file_;
    bool quiet_;
    bool allHold_ = true;
};

// The fields --check reads, in the file's byte order whatever the host's.
SfxHeaderRecord readHeader(const Bytes& head, size_t at) {
    // The caller has already made sure that a whole record follows at. Each field is read at its
    // offsetof position, so the file's layout is taken to be the struct's own, and fields not
    // listed here stay zero.
    const uint8_t* r = &head[at];
    SfxHeaderRecord h{};
    h.stubCrc = get32(r + offsetof(SfxHeaderRecord, stubCrc));
    h.archiveOffset = get32(r + offsetof(SfxHeaderRecord, archiveOffset));
    h.configOffset = get32(r + offsetof(SfxHeaderRecord, configOffset));
    h.endRecordOffset = get32(r + offsetof(SfxHeaderRecord, endRecordOffset));
    h.totalUncompressed = get32(r + offsetof(SfxHeaderRecord, totalUncompressed));
    h.flags = get32(r + offsetof(SfxHeaderRecord, flags));
    h.partsBuildLow = get32(r + offsetof(SfxHeaderRecord, partsBuildLow));
    h.partsBuildHigh = get32(r + offsetof(SfxHeaderRecord, partsBuildHigh));
    h.completeMarker = get16(r + offsetof(SfxHeaderRecord, completeMarker));
    h.entryPoint = get32(r + offsetof(SfxHeaderRecord, entryPoint));
    return h;
}

}  // namespace

bool checkSelfExtractor(const CheckSettings& o) {
    const std::string& path = o.path;
    DiskInput file(path);
    // Only the head is held in memory. The header record, the configuration block and the
    // self-check range are all looked for inside it.
    Bytes head = file.readAt(0, std::min<uint64_t>(file.size(), kLongestStub), "the stub");
    PeLayout pe = readPe(head, path, PeReading::Finished);
    const uint8_t* magic = reinterpret_cast<const uint8_t*>(SFX_MAGIC_BYTES);
    int32_t found = FindSfxMagic(head.data(), 0, uint32_t(head.size()), magic);  // the copy the stub takes
    // If there is no magic, or the magic lies so near the end of the head that no whole record
    // follows it, refuse throws and nothing below runs.
    if (found < 0 || size_t(found) + sizeof(SfxHeaderRecord) > head.size())
        refuse(path, "not a self-extractor made by mksfx (no header record)");
    size_t recordAt = size_t(found);
    SfxHeaderRecord h = readHeader(head, recordAt);
    // Any marker other than 0xFFFF stops the check here, before any offset in the record is used.
    if (h.completeMarker != 0xFFFF) refuse(path, "an incomplete self-extractor: its header record was never filled in");
    // Both offsets are checked against the head before the configuration block is read from it.
    if (h.archiveOffset > head.size() || h.configOffset > h.archiveOffset)
        refuse(path, "its header record holds offsets outside the file");

    Report report(path, o.quiet);
    report.line(path + ": self-extractor, " + std::to_string(file.size()) + " bytes");
    std::string flags;
    for (const FlagName& f : kFlagNames)
        if (h.flags & f.flag) flags += (flags.empty() ? "" : ", ") + std::string(f.name);
    report.line("  flags: " + (flags.empty() ? std::string("none") : flags) + " (" + hex(h.flags) + ")");
    // A resource fault is recorded as a failed check instead of ending the run, so the rest of the
    // report still prints.
    try {
        std::string level = imageExecutionLevel(head, pe, path);
        report.line("  execution level: " + (level.empty() ? std::string("none (no application manifest)") : level));
    } catch (const BuildError& e) {
        report.check("resources", false, e.what());
    }

    // The configuration block: five strings, and the run command when the block goes on.
    std::string runCommand;
    bool hasRunCommand = false;
    if (h.configOffset) {
        // The second string is read only to step over it; its null label keeps it off the report.
        // Each string needs a NUL before the archive offset. With the block at 0x1000 and the
        // archive at 0x1010, a string with no NUL in those 16 bytes gets length 16, 0x1000 + 16
        // reaches 0x1010, and the walk stops as a failure.
        const char* labels[] = {"folder", nullptr, "message", "caption", "info"};
        size_t at = h.configOffset;
        for (const char* label : labels) {
            const char* text = reinterpret_cast<const char*>(&head[at]);
            size_t length = strnlen(text, h.archiveOffset - at);
            if (at + length >= h.archiveOffset) {
                report.check("configuration block", false, "its strings run past the archive offset");
                break;
            }
            if (label) report.line(std::string("  ") + label + ": " + quoted(std::string(text, length)));
            at += length + 1;
        }
        // Any bytes left between the fifth string and the archive are read as the run command. Its
        // length is capped at the archive offset.
        if (at < h.archiveOffset) {
            const char* text = reinterpret_cast<const char*>(&head[at]);
            size_t length = strnlen(text, h.archiveOffset - at);
            hasRunCommand = true;
            runCommand.assign(text, length);
            // SFX_RUN_TEMP is tested first, so when both flags are set the line shows the
            // temporary-folder case.
            report.line("  run: " + quoted(runCommand) + ((h.flags & SFX_RUN_TEMP) ? ", from a temporary folder, waits"
                                                          : (h.flags & SFX_RUN_WAIT) ? ", waits for its end" : ""));
        }
    }

    // The checks the stub makes at start-up. Its header record is the first copy of the magic in
    // the file, and mksfx writes only stubs where that copy is the only one before the archive.
    int32_t again = FindSfxMagic(head.data(), uint32_t(recordAt) + 1, h.archiveOffset, magic);
    // The search starts one byte past the record and stops at the archive offset, so magic bytes
    // inside the archive are not counted.
    report.check("header record at " + hex(recordAt), again < 0,
                 again < 0 ? "" : "its magic occurs again at " + hex(uint64_t(again)) + " before the archive");
    // A stored CRC of zero means there is no self-check, so nothing is computed.
    if (h.stubCrc == 0) {
        report.line("  self-check: none (made with --no-crc)");
    } else {
        // SFX_CRC_FROM_SECTIONS picks the range that starts at the section table; without it the
        // whole stub is covered. Either way the range ends at the archive offset, and selfCheckCrc
        // is also given the record's position.
        CrcMode mode = (h.flags & SFX_CRC_FROM_SECTIONS) ? CrcMode::FromSections : CrcMode::WholeStub;
        uint32_t crc = selfCheckCrc(head, uint32_t(recordAt), h.archiveOffset, mode);
        std::string range = mode == CrcMode::FromSections ? "from the section table" : "whole stub";
        report.check("self-check CRC " + hex(h.stubCrc) + ", " + range + " to " + hex(h.archiveOffset), crc == h.stubCrc,
                     crc == h.stubCrc ? "" : "computed " + hex(crc));
    }
    // The record's entry point must equal the one readPe took from the PE header.
    report.check("entry point " + hex(h.entryPoint), h.entryPoint == pe.entryPoint,
                 h.entryPoint == pe.entryPoint ? "" : "the PE header says " + hex(pe.entryPoint));
    // When the callback is set, it is called here exactly once, before any entry is decoded, and
    // every entry shares the string it returns. Without a callback the pointer stays null.
    const std::string* password = o.password ? &o.password() : nullptr;
    // One row per entry, and its verdict: the same for one file and for a spanned set.
    auto checkEntry = [&](const InputFile& data, const ZipEntry& e) {
        // Any verdict that does not hold becomes a failed check named after the entry. This
        // includes an encrypted entry left unchecked because no password was given.
        EntryVerdict v = verifyEntry(data, e, password);
        std::ostringstream row;
        row << "    " << (e.method == METHOD_DEFLATED ? "deflated" : "stored  ") << (e.encrypted() ? " encrypted " : " ")
            << e.uncompressedSize << " -> " << e.compressedSize << "  " << dosStamp(e.modDate, e.modTime) << "  crc "
            << hex(e.crc) << "  " << printableName(e.name);
        report.line(row.str());
        if (!v.holds) report.check(printableName(e.name), false, v.detail);
    };
    // In the spanned case the entries come from walking the set's local headers, and neither the
    // end-record check nor the run-command check is made.
    if (h.flags & SFX_SPANNED) {
        const bool parts = (h.flags & SFX_PARTS) != 0;
        // SFX_PARTS picks numbered part files, which are checked against the build stamp in the
        // record; otherwise disk folders are read, and under SFX_SPAN_EXE their files are .EXE.
        SpannedSet set = parts ? readPartsSet(path, h.archiveOffset, h.partsBuildLow, h.partsBuildHigh)
                               : readSpannedSet(path, (h.flags & SFX_SPAN_EXE) != 0, h.archiveOffset);
        report.line(std::string(parts ? "  parts: " : "  disks: ") + std::to_string(set.diskFiles.size()));
        for (const std::string& disk : set.diskFiles) report.line("    " + disk);
        // A set that cannot be read ends the check at once, after its list of files has been
        // printed.
        if (!set.failure.empty()) {
            report.check("spanned set", false, set.failure);
            report.line("  result: FAILS");
            return false;
        }
        report.line("  entries: " + std::to_string(set.entries.size()));
        // walked gathers the entries only so that totalUncompressedOf can add them up as it would
        // for a single archive.
        ZipArchive walked;
        for (const ZipEntry& e : set.entries) {
            checkEntry(*set.data, e);
            walked.entries.push_back(e);
        }
        uint32_t expectedTotal = totalUncompressedOf(walked);
        report.check("total size " + std::to_string(h.totalUncompressed), h.totalUncompressed == expectedTotal,
                     h.totalUncompressed == expectedTotal ? "" : "the entries add up to " + std::to_string(expectedTotal));
        report.line(report.allHold() ? "  result: every check holds" : "  result: FAILS");
        return report.allHold();
    }
    // Zero means the record names no end record. Otherwise the four bytes at that offset must be
    // its signature.
    if (h.endRecordOffset) {
        bool there = h.endRecordOffset <= file.size() - 4 &&
                     get32(file.readAt(h.endRecordOffset, 4, "the end record").data()) == SIG_END_RECORD;
        report.check("end record at " + hex(h.endRecordOffset), there, there ? "" : "not there");
    }

    // The entries, found through the central directory (the stub walks the local headers in file
    // order instead; mksfx writes archives where both meet the same entries) and decoded by the
    // stub's own codec.
    ZipArchive archive;
    // A broken archive ends the check, because no entry can be listed without it.
    try {
        archive = readZip(file);
    } catch (const BuildError& e) {
        std::string why = e.what();
        // A leading "PATH: " is dropped from the message, because Report already puts the file
        // name before it on standard error: "x.exe: bad" becomes "bad".
        report.check("archive", false, why.rfind(path + ": ", 0) == 0 ? why.substr(path.size() + 2) : why);
        return false;
    }
    // The run command, when the block has one, is matched against the entries read from the
    // central directory.
    if (hasRunCommand) {
        std::string fault = runCommandFault(runCommand, archive);
        report.check("run command", fault.empty(), fault);
    }
    // total sums the sizes in 64 bits and is used only in the failure detail.
    uint64_t total = 0;
    report.line("  entries: " + std::to_string(archive.entries.size()));
    for (const ZipEntry& e : archive.entries) {
        total += e.uncompressedSize;
        checkEntry(file, e);
    }
    // The record's 32-bit total is compared with expectedTotal.
    uint32_t expectedTotal = totalUncompressedOf(archive);
    report.check("total size " + std::to_string(h.totalUncompressed), h.totalUncompressed == expectedTotal,
                 h.totalUncompressed == expectedTotal ? "" : "the entries add up to " + std::to_string(total));
    report.line(report.allHold() ? "  result: every check holds" : "  result: FAILS");
    return report.allHold();
}
