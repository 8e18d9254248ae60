#include "builder/layout/span_layout.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "builder/common/build_error.h"
#include "format/disk_label.h"

namespace fs = std::filesystem;

namespace {

const unsigned kMaxDisks = 999;  // labels PKBACK# 001 .. PKBACK# 999 fit the 11 characters of a volume label

struct Position {
    uint16_t disk;    // 0-based, as the ZIP records count
    uint32_t offset;  // in that disk's file
};

class SpanWriter {
public:
    SpanWriter(const DiskSpace& first, uint64_t laterLimit, uint64_t laterBase, const std::string& option)
        : laterLimit_(laterLimit), laterBase_(laterBase), option_(option) {
        spaces_.push_back(first);
        disks_.emplace_back();
    }

    uint64_t space() const { return current().limit - current().base - plan().size(); }
    bool aligned() const { return current().aligned; }
    Position here() const { return {uint16_t(disks_.size() - 1), uint32_t(current().base + plan().size())}; }
    OutputPlan& plan() { return disks_.back(); }
    const OutputPlan& plan() const { return disks_.back(); }

    void nextDisk() {
        if (aligned()) plan().addZeros(space());  // the stub passes over zeros between records
        if (disks_.size() == kMaxDisks)
            refuse(option_, std::string("the set would need more than 999 ") + (option_ == "--parts" ? "parts" : "disks"));
        spaces_.push_back({laterBase_, laterLimit_, false});
        disks_.emplace_back();
    }

    // Places a record that must not be split: on this disk when it fits, else at the start of the next.
    Position putWhole(const OutputPlan& record) {
        if (record.size() > space()) nextDisk();
        if (record.size() > space())
            refuse(option_, "a disk of " + std::to_string(current().limit) + " bytes cannot hold a record of " +
                                 std::to_string(record.size()) + " bytes");
        Position at = here();
        plan().append(record);
        return at;
    }
    Position putWhole(const Bytes& record) {
        OutputPlan p;
        p.add(record);
        return putWhole(p);
    }

    std::vector<OutputPlan> take() { return std::move(disks_); }
    size_t diskCount() const { return disks_.size(); }

private:
    const DiskSpace& current() const { return spaces_.back(); }

    uint64_t laterLimit_;
    uint64_t laterBase_;
    std::string option_;
    std::vector<DiskSpace> spaces_;
    std::vector<OutputPlan> disks_;
};

// The local header, name and extra field, with the encryption header of an encrypted entry and,
// when no data follows, the data descriptor: the part of an entry that is never split.
OutputPlan entryHead(const ZipEntry& e) {
    OutputPlan head;
    head.add(localRecordHead(e));
    if (e.encrypted()) head.addInput(e.dataOffset, ENCRYPTION_HEADER_SIZE);
    if (e.compressedSize == (e.encrypted() ? uint32_t(ENCRYPTION_HEADER_SIZE) : 0u)) head.add(dataDescriptor(e));
    return head;
}

// The smallest later disk that can take every record and a descriptor with a byte of data.
uint64_t smallestDisk(const ZipArchive& archive) {
    uint64_t need = 4 + 1;
    for (const ZipEntry& e : archive.entries) {
        need = std::max(need, entryHead(e).size());
        if (e.hasDescriptor()) need = std::max<uint64_t>(need, 1 + DATA_DESCRIPTOR_SIZE);
        need = std::max<uint64_t>(need, CENTRAL_HEADER_SIZE + e.name.size() + e.centralExtra.size() + e.comment.size());
    }
    return std::max<uint64_t>(need, END_RECORD_SIZE + archive.comment.size());
}

Position writeEntry(SpanWriter& w, const ZipEntry& e) {
    OutputPlan head = entryHead(e);
    uint64_t dataStart = e.dataOffset + (e.encrypted() ? uint64_t(ENCRYPTION_HEADER_SIZE) : 0u);
    uint64_t dataLeft0 = e.dataOffset + e.compressedSize - dataStart;
    for (;;) {
        Position at = w.putWhole(head);
        uint64_t headEnd = w.plan().size();
        uint64_t from = dataStart, left = dataLeft0;
        Bytes descriptor = left ? dataDescriptor(e) : Bytes();
        for (;;) {
            uint64_t room = w.space();
            if (left + descriptor.size() <= room) {
                w.plan().addInput(from, left);
                w.plan().add(descriptor);
                return at;
            }
            if (left > room) {  // fill the disk with data and go on on the next
                w.plan().addInput(from, room);
                from += room;
                left -= room;
                w.nextDisk();
                continue;
            }
            // The data fits but its descriptor does not: the last byte of data moves on with it.
            if (w.aligned()) {
                // This disk may not end early inside data: move the whole entry to the next disk.
                w.plan().truncate(headEnd - head.size());
                w.nextDisk();
                break;
            }
            w.plan().addInput(from, left - 1);
            from += left - 1;
            left = 1;
            w.nextDisk();
        }
    }
}

}  // namespace

std::vector<OutputPlan> layoutSpannedArchive(const ZipArchive& archive, const DiskSpace& first, uint64_t laterLimit,
                                             uint64_t laterBase, const std::string& option) {
    uint64_t need = laterBase + smallestDisk(archive);
    if (laterLimit < need)
        refuse(option, "disks of " + std::to_string(laterLimit) + " bytes are too small for this archive (at least " +
                           std::to_string(need) + ")");
    if (first.limit < first.base + 4)
        refuse(option, "disks of " + std::to_string(laterLimit) + " bytes leave no room on disk 1 beside the self-extractor");

    SpanWriter w(first, laterLimit, laterBase, option);
    Bytes marker;
    append32(marker, SIG_SPANNING);
    w.putWhole(marker);

    std::vector<Position> locals;
    for (const ZipEntry& e : archive.entries) locals.push_back(writeEntry(w, e));

    std::vector<unsigned> directoryRecordsOnDisk;
    Position directoryStart{};
    uint64_t directorySize = 0;
    for (size_t i = 0; i < archive.entries.size(); ++i) {
        Bytes record = centralRecord(archive.entries[i], locals[i].disk, locals[i].offset);
        Position at = w.putWhole(record);
        if (i == 0) directoryStart = at;
        directoryRecordsOnDisk.resize(w.diskCount(), 0);
        ++directoryRecordsOnDisk[at.disk];
        directorySize += record.size();
    }
    if (END_RECORD_SIZE + archive.comment.size() > w.space()) w.nextDisk();
    Position endAt = w.here();
    if (archive.entries.empty()) directoryStart = endAt;
    directoryRecordsOnDisk.resize(w.diskCount(), 0);

    EndRecordFields end;
    end.thisDisk = endAt.disk;
    end.directoryDisk = directoryStart.disk;
    end.entriesOnThisDisk = directoryRecordsOnDisk[endAt.disk];
    end.totalEntries = archive.entries.size();
    end.directorySize = directorySize;
    end.directoryOffset = directoryStart.offset;
    w.putWhole(endRecord(end, archive.comment));

    std::vector<OutputPlan> disks = w.take();
    if (disks.size() == 1) {  // a set that fitted on one disk carries the one-disk marker instead
        Bytes oneDisk;
        append32(oneDisk, SIG_SPANNING_ONE_DISK);
        disks[0].overwrite(0, oneDisk);
    }
    return disks;
}

std::string volumeLabel(unsigned disk) {
    char label[16];
    std::snprintf(label, sizeof label, DISK_LABEL_PREFIX " %03u", disk);
    return label;
}

namespace {

// The name of a disk's file, as the stub builds it from its own path (DiskFileName): the
// self-extractor's file name with ".EXE" or ".ZIP" in place of its extension.
std::string diskFileName(const std::string& output, bool useExe) {
    std::string name = fs::path(output).filename().string();
    std::vector<char> built(name.size() + 5);
    DiskFileName(built.data(), name.c_str(), useExe);
    std::string result(built.data());
    if (result.size() == 4) refuse(output, "needs a file name before its extension, to name the files on the disks");
    return result;
}

void prepareDisksFolder(const std::string& dir) {
    std::error_code ec;
    if (fs::exists(dir, ec)) {
        if (!fs::is_directory(dir, ec)) refuse(dir, "exists and is not a folder");
        if (!fs::is_empty(dir, ec)) refuse(dir, "is not empty (mksfx writes a new set only into an empty or new folder)");
    }
    fs::create_directories(dir, ec);
    if (ec) refuse(dir, "cannot create the folder: " + ec.message());
}

std::string diskFolder(const std::string& dir, unsigned disk) {
    fs::path folder = fs::path(dir) / ("disk" + std::to_string(disk));
    std::error_code ec;
    fs::create_directory(folder, ec);
    if (ec) refuse(folder.string(), "cannot create the folder: " + ec.message());
    Bytes label;
    appendText(label, volumeLabel(disk));
    writeBytes(label, (folder / "label").string());
    return folder.string();
}

}  // namespace

void writeSpannedSet(StubImage stub, const Bytes& config, const ZipArchive& archive, const InputFile& input,
                     const HeaderValues& values, const SpanSettings& o) {
    // Disk sets keep to the records of the 32-bit format.
    for (const ZipEntry& e : archive.entries)
        if (e.needsZip64()) refuse("--span", e.name + ": an entry of 4 GiB or more needs ZIP64, which disk sets do not carry");
    if (archive.entries.size() >= 0xFFFF) refuse("--span", "65,535 entries or more need ZIP64, which disk sets do not carry");
    const std::string exeName = diskFileName(o.output, true);
    const std::string zipName = diskFileName(o.output, false);
    const uint64_t archiveOffset = stub.head.size() + config.size();
    const uint64_t size = o.diskSize;

    OutputPlan selfExtractor;  // the .EXE on disk 1 of a ".ZIP" set
    DiskSpace first;
    if (o.spanExe) {
        // The .EXE's last section must end where its file ends, so disk 1's file ends on a
        // 512-byte boundary: the archive's first part fills it up to there.
        first = {archiveOffset, size / PE_FILE_ALIGNMENT * PE_FILE_ALIGNMENT, true};
    } else {
        selfExtractor = finishImage(stub, config, OutputPlan(), values, input.name());
        first = {0, size > selfExtractor.size() ? size - selfExtractor.size() : 0, false};
    }
    if (first.limit < first.base + 4)
        refuse("--span", "disks of " + std::to_string(size) + " bytes leave no room on disk 1 beside the self-extractor");

    std::vector<OutputPlan> disks = layoutSpannedArchive(archive, first, size);
    prepareDisksFolder(o.disksDir);
    for (unsigned i = 0; i < disks.size(); ++i) {
        fs::path folder = diskFolder(o.disksDir, i + 1);
        if (o.spanExe) {
            OutputPlan file = i == 0 ? finishImage(stub, config, disks[0], values, input.name()) : disks[i];
            writePlan(file, input, (folder / exeName).string());
        } else {
            if (i == 0) writePlan(selfExtractor, input, (folder / exeName).string());
            writePlan(disks[i], input, (folder / zipName).string());
        }
    }
}
