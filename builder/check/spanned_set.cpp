/*
 * Rebuilds the archive of a spanned self-extractor from its files and lists its entries in file
 * order, as the stub would meet them. readSpannedSet finds the folders disk1, disk2, ... and
 * readPartsSet finds the numbered part files, checking each against its expected part header. Both
 * append each file's share of the archive to a SetInput, which makes those shares read as one
 * continuous file. walkEntries then reads local headers through it from offset 0 until the first
 * central-directory header. Problems come back as the result's failure text rather than as
 * exceptions, and the joined input is returned even then.
 */
#include "builder/check/spanned_set.h"

#include <algorithm>
#include <filesystem>

#include "builder/common/build_error.h"
#include "format/part_file.h"
#include "format/zip_format.h"

namespace fs = std::filesystem;

namespace {

// The archive's part of each disk file, one after the other. A record never crosses a disk's
// end (mksfx never splits one); the entries' data does, and reads here go on into the next part.
class SetInput : public InputFile {
public:
    // One file's share of the set: the bytes from from to the file's end, placed at start among
    // the set's offsets.
    struct Part {
        std::unique_ptr<DiskInput> file;
        uint64_t from = 0;    // the part's first byte in its file
        uint64_t start = 0;   // ... and in the set
        uint64_t length = 0;
    };
    explicit SetInput(std::string name) : InputFile(std::move(name)) {}
    // Parts are appended in set order. A from at or past the file's end gives a part of length 0,
    // which takes up no set offsets.
    void add(std::unique_ptr<DiskInput> file, uint64_t from) {
        Part part;
        part.length = file->size() > from ? file->size() - from : 0;
        part.from = from;
        part.start = size_;
        part.file = std::move(file);
        size_ += part.length;
        parts_.push_back(std::move(part));
    }
    uint64_t size() const override { return size_; }
    const std::vector<Part>& parts() const { return parts_; }
    // The end of the part that holds offset (the set's size past the last).
    uint64_t partEnd(uint64_t offset) const {
        // This is a linear search, and the first part whose end lies past offset holds it. With
        // parts of 100 and 50 bytes, partEnd(90) is 100 and partEnd(100) is 150.
        for (const Part& part : parts_)
            if (offset < part.start + part.length) return part.start + part.length;
        return size_;
    }

protected:
    // Reads across part boundaries. With parts of 100 and 50 bytes, a read of 20 bytes at offset
    // 90 takes 10 bytes from the first file at its from + 90, then 10 bytes from the second file
    // at its from.
    void readRaw(uint64_t offset, uint64_t length, uint8_t* dst) const override {
        for (const Part& part : parts_) {
            if (length == 0) break;
            if (offset >= part.start + part.length) continue;
            uint64_t n = std::min(length, part.start + part.length - offset);
            part.file->copyAt(part.from + offset - part.start, n, dst, "a disk's part of the archive");
            dst += n;
            offset += n;
            length -= n;
        }
    }

private:
    std::vector<Part> parts_;
    uint64_t size_ = 0;
};

// The records of the set in file order, as the stub walks them: the spanning signature and the
// one-disk marker are passed over, so are groups of four zero bytes (the padding at the end of
// disk 1 under --span-exe); a signature that a disk's end cuts short is read again on the next.
std::string walkEntries(const SetInput& set, std::vector<ZipEntry>& entries) {
    uint64_t at = 0;
    for (;;) {
        // Fewer than four bytes left in this part cannot hold a signature, so the walk jumps to
        // the next part's start: at 998 in a part ending at 1000, it goes on at 1000. Past the
        // last part, the set has ended without a central directory.
        if (at + 4 > set.partEnd(at)) {
            at = set.partEnd(at);
            if (at >= set.size()) return "the set ends before its central directory";
            continue;
        }
        uint32_t signature = get32(set.readAt(at, 4, "a signature").data());
        // The first central-directory header ends the walk with success, and the empty string
        // means no failure.
        if (signature == SIG_CENTRAL_HEADER) return "";
        // Zero covers the four-byte groups of padding. Each skipped value moves the walk forward
        // by exactly four bytes.
        if (signature == SIG_SPANNING || signature == SIG_SPANNING_ONE_DISK || signature == 0) {
            at += 4;
            continue;
        }
        if (signature != SIG_LOCAL_HEADER) return "unknown bytes at offset " + std::to_string(at) + " of the set";
        // The fixed 30-byte header must lie within one part, but the name, the extra field and the
        // data may run on into the next part.
        if (at + 30 > set.partEnd(at)) return "a local header cut by the end of a disk";
        Bytes h = set.readAt(at, 30, "a local header");
        ZipEntry e;
        // With no central directory read here, the local header fills both the central and the
        // local copy of each field. The offsets are those of the ZIP local file header: method at
        // 8, CRC at 14, sizes at 18 and 22, and name and extra lengths at 26 and 28.
        e.versionNeeded = e.localVersionNeeded = get16(&h[4]);
        e.flags = e.localFlags = get16(&h[6]);
        e.method = get16(&h[8]);
        e.modTime = e.localModTime = get16(&h[10]);
        e.modDate = e.localModDate = get16(&h[12]);
        e.crc = get32(&h[14]);
        e.compressedSize = get32(&h[18]);
        e.uncompressedSize = get32(&h[22]);
        uint16_t nameLength = get16(&h[26]), extraLength = get16(&h[28]);
        Bytes name = set.readAt(at + 30, nameLength, "an entry's name");
        e.name.assign(name.begin(), name.end());
        e.localExtra = set.readAt(at + 30 + nameLength, extraLength, "an entry's extra field");
        e.dataOffset = at + 30 + nameLength + extraLength;
        if (e.dataOffset + e.compressedSize > set.size()) return "the data of '" + e.name + "' runs past the last disk";
        // The next record follows the data, plus a data descriptor when FLAG_DATA_DESCRIPTOR is
        // set in the local flags. The sizes used are those from the local header.
        at = e.dataOffset + e.compressedSize + ((e.localFlags & FLAG_DATA_DESCRIPTOR) ? DATA_DESCRIPTOR_SIZE : 0);
        entries.push_back(std::move(e));
    }
}

}  // namespace

SpannedSet readSpannedSet(const std::string& path, bool exeFiles, uint32_t archiveOffset) {
    SpannedSet result;
    fs::path first(path);
    fs::path folder = first.parent_path();
    if (folder.empty()) folder = ".";
    folder = fs::absolute(folder).lexically_normal();
    if (folder.filename().empty()) folder = folder.parent_path();   // "disk1/" normalises to a trailing '/'
    // Only a file inside a folder named disk1 can start the set. The other disks are its siblings
    // disk2, disk3, ... under the same parent.
    if (folder.filename() != "disk1") {
        result.failure = "a spanned set is read from the folders disk1, disk2, ... that mksfx wrote; this file does "
                         "not lie in disk1";
        return result;
    }
    fs::path setFolder = folder.parent_path();
    std::string stem = first.stem().string();
    auto set = std::make_unique<SetInput>(path);
    // Disk folders are taken in number order until the first one that is missing, so a gap ends
    // the set there. With exeFiles, disk 1 is the given file itself and its share starts at
    // archiveOffset. Every other file is STEM.EXE or STEM.ZIP in its folder and is read from
    // offset 0; for out/disk1/SETUP.EXE without exeFiles, disk 1 is out/disk1/SETUP.ZIP.
    for (int disk = 1;; disk++) {
        fs::path diskFolder = setFolder / ("disk" + std::to_string(disk));
        if (!fs::is_directory(diskFolder)) break;
        fs::path file = exeFiles && disk == 1 ? first : diskFolder / (stem + (exeFiles ? ".EXE" : ".ZIP"));
        // A file that cannot be opened raises BuildError, which is turned here into a failure that
        // names the disk.
        try {
            set->add(std::make_unique<DiskInput>(file.string()), exeFiles && disk == 1 ? archiveOffset : 0);
        } catch (const BuildError&) {
            result.failure = "disk " + std::to_string(disk) + " has no " + file.filename().string();
            return result;
        }
        result.diskFiles.push_back(file.string());
    }
    try {
        result.failure = walkEntries(*set, result.entries);
    } catch (const BuildError& e) {
        result.failure = e.what();
    }
    // The joined input is handed back even when the walk failed.
    result.data = std::move(set);
    return result;
}

// The given file is part 1, read from archiveOffset. Parts 2 to PART_MAX are named by
// PartFileName, and the first one that does not exist ends the list; an error while testing for
// existence counts as missing.
SpannedSet readPartsSet(const std::string& path, uint32_t archiveOffset, uint32_t buildLow, uint32_t buildHigh) {
    SpannedSet result;
    auto set = std::make_unique<SetInput>(path);
    // Read errors anywhere, including those inside walkEntries, become the failure text.
    try {
        set->add(std::make_unique<DiskInput>(path), archiveOffset);
        result.diskFiles.push_back(path);
        for (unsigned part = 2; part <= PART_MAX; ++part) {
            // PartFileName writes into a buffer six bytes longer than the path.
            std::vector<char> name(path.size() + 6);
            PartFileName(name.data(), path.c_str(), uint16_t(part));
            std::string file = name.data();
            std::error_code ec;
            if (!fs::exists(file, ec)) break;
            auto input = std::make_unique<DiskInput>(file);
            // found starts zeroed, so a file shorter than a part header is compared as zero bytes.
            uint8_t expected[PART_HEADER_SIZE], found[PART_HEADER_SIZE] = {};
            PartHeaderBytes(expected, uint16_t(part), buildLow, buildHigh);
            if (input->size() >= PART_HEADER_SIZE) input->copyAt(0, PART_HEADER_SIZE, found, "the part header");
            // The file is listed before its header is compared, so a file that fails the
            // comparison is still printed among the parts.
            result.diskFiles.push_back(file);
            if (!std::equal(expected, expected + PART_HEADER_SIZE, found)) {
                result.failure = file + " is not part number " + std::to_string(part) + " of this self-extractor";
                return result;
            }
            // Each later part joins the set after its header, whose bytes are not archive data.
            set->add(std::move(input), PART_HEADER_SIZE);
        }
        result.failure = walkEntries(*set, result.entries);
    } catch (const BuildError& e) {
        result.failure = e.what();
    }
    result.data = std::move(set);
    return result;
}
