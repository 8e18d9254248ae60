/*
 * Turns the walked entries into ZIP entries in their given order, then packs the files on a small
 * pool of threads that claim file indices from a shared counter, largest files first. Each worker
 * has its own Deflater and writes its result straight into the entry at the file's index, so no
 * two threads touch the same entry. The calling thread only waits and refreshes the progress line;
 * once every thread is joined, it rethrows the first worker error.
 */
#include "builder/packing/folder_archive.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "builder/packing/dos_time.h"
#include "builder/zip_input/entry_name.h"
#include "builder/packing/entry_packer.h"
#include "builder/common/progress_line.h"
#include "format/zip_format.h"

namespace {

// Made by "NTFS" (host 11), version 2.0: the external attributes are DOS attributes, the same on
// every system that builds the archive. Not host 0 (FAT): unzip takes FAT names for OEM code page
// text and mangles UTF-8 names even with flag bit 11 set (seen with Debian's unzip 6.0).
const uint16_t kMadeBy = 11 << 8 | 20;
const uint16_t kNeedsStored = 10, kNeedsDeflateOrFolder = 20;
const uint16_t kFlagMaximumCompression = 0x0002;  // bits 1-2 of method 8: level 9
const uint32_t kDosFolderAttribute = 0x10;
const unsigned kMostThreads = 4;

// Fills in what is known before packing: name, time, attributes and the stored defaults, which a
// folder keeps because it has no data. A SOURCE_DATE_EPOCH earlier than the file's time replaces
// that time, so rebuilt archives carry the same times.
ZipEntry entryFor(const SourceEntry& source, const std::optional<int64_t>& latest) {
    ZipEntry e;
    e.name = source.name;
    int64_t mtime = latest && source.mtime > *latest ? *latest : source.mtime;
    DosTime t = dosTimeOf(mtime);
    e.modTime = e.localModTime = t.time;
    e.modDate = e.localModDate = t.date;
    e.versionMadeBy = kMadeBy;
    e.flags = needsUtf8Flag(source.name) ? uint16_t(FLAG_UTF8_NAME) : uint16_t(0);
    e.externalAttributes = source.folder ? kDosFolderAttribute : 0;
    e.versionNeeded = source.folder ? kNeedsDeflateOrFolder : kNeedsStored;
    e.method = METHOD_STORED;
    return e;
}

// Copies a packing result into the entry. Version 2.0 is needed once the entry is deflated or
// encrypted; otherwise 1.0 stays. The local header gets the same flags and version as the central
// record.
void applyPacked(ZipEntry& e, const PackResult& r, bool encrypted) {
    e.crc = r.crc;
    e.method = r.method;
    e.compressedSize = r.compressedSize;
    e.dataOffset = r.dataOffset;
    if (r.method == METHOD_DEFLATED) e.flags |= kFlagMaximumCompression;
    if (encrypted) e.flags |= FLAG_ENCRYPTED;
    if (r.method == METHOD_DEFLATED || encrypted) e.versionNeeded = kNeedsDeflateOrFolder;
    e.localFlags = e.flags;
    e.localVersionNeeded = e.versionNeeded;
}

}  // namespace

FolderArchive packFolderArchive(const std::vector<SourceEntry>& entries, const std::string& spoolBeside,
                                const FolderArchiveSettings& settings) {
    FolderArchive out;
    out.spool = std::make_unique<SpoolFile>(spoolBeside);
    std::optional<int64_t> latest = sourceDateEpoch();
    std::vector<size_t> files;
    uint64_t total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        out.archive.entries.push_back(entryFor(entries[i], latest));
        out.archive.entries.back().uncompressedSize = entries[i].size;
        if (!entries[i].folder) {
            files.push_back(i);
            total += entries[i].size;
        }
    }
    // The largest files first, so that no thread is left with a big one at the end.
    std::stable_sort(files.begin(), files.end(), [&](size_t a, size_t b) { return entries[a].size > entries[b].size; });

    std::atomic<uint64_t> bytesRead{0};
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex state;
    std::condition_variable finished;
    unsigned running = 0;
    PackContext context{*out.spool, settings.password, bytesRead};

    auto work = [&] {
        try {
            Deflater deflater;
            // Each thread claims the next unclaimed index; after any failure the others stop at
            // their next claim rather than in the middle of a file.
            for (size_t k; !failed && (k = next++) < files.size();) {
                size_t i = files[k];
                applyPacked(out.archive.entries[i], packFile(entries[i], deflater, context), settings.password != nullptr);
            }
        } catch (...) {
            std::lock_guard<std::mutex> hold(state);
            if (!failure) failure = std::current_exception();  // the first one met; the others stop
            failed = true;
        }
        std::lock_guard<std::mutex> hold(state);
        --running;
        finished.notify_all();
    };

    // Example: 8 processors and no setting give min(4, 8) = 4 threads, and a hardware_concurrency
    // of 0 still gives 1. The next line allows no more threads than files, but at least one.
    unsigned threads = settings.threads ? settings.threads : std::max(1u, std::min(kMostThreads, std::thread::hardware_concurrency()));
    threads = unsigned(std::min<size_t>(threads, std::max<size_t>(files.size(), 1)));
    std::vector<std::thread> pool;
    running = threads;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    {
        ProgressLine progress("packing", total, settings.quiet);
        std::unique_lock<std::mutex> hold(state);
        while (running > 0) {
            // The wait times out every 100 ms, so the progress line advances even while no thread
            // finishes.
            finished.wait_for(hold, std::chrono::milliseconds(100));
            progress.update(bytesRead);
        }
        if (!failure) progress.complete();
    }
    for (std::thread& t : pool) t.join();
    // Each worker has already decremented running, so the joins are brief; the failure is rethrown
    // only after every thread is gone.
    if (failure) std::rethrow_exception(failure);
    return out;
}
