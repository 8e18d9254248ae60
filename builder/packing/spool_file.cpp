/*
 * Keeps packed entry data in a temporary file that is unlinked, or opened delete-on-close, as soon
 * as it exists. Writers serialize on writer_: append writes a whole buffer at the current end,
 * while a Stream holds writer_ for its lifetime, writes from the end and moves size_ only at
 * commit. Every seek and its transfer run under io_, so readers and writers never disturb each
 * other's file position.
 */
#include "builder/packing/spool_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "builder/common/build_error.h"

#ifdef _WIN32
#include <io.h>
#define SEEK64 _lseeki64
#define READ_FD _read
#define WRITE_FD _write
#define CLOSE_FD _close
#else
#include <unistd.h>
#define SEEK64 lseek
#define READ_FD read
#define WRITE_FD write
#define CLOSE_FD close
#endif

namespace {

int createDeletedFile(const std::string& path) {
#ifdef _WIN32
    return _open(path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
#else
    int fd = open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) unlink(path.c_str());
    return fd;
#endif
}

}  // namespace

SpoolFile::SpoolFile(const std::string& besidePath) : InputFile(besidePath + " (spool)") {
    // Tries the plain name, then the suffixes 1 to 99. Only a name that already exists makes it
    // try again; any other failure ends the search at once.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        path_ = besidePath + ".mksfx-spool" + (attempt ? std::to_string(attempt) : "");
        fd_ = createDeletedFile(path_);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) refuse(besidePath, "cannot create a temporary file beside it");
}

SpoolFile::~SpoolFile() {
    if (fd_ >= 0) CLOSE_FD(fd_);
}

uint64_t SpoolFile::size() const {
    std::lock_guard<std::mutex> hold(io_);
    return size_;
}

void SpoolFile::writeAt(uint64_t offset, const uint8_t* data, size_t length) {
    std::lock_guard<std::mutex> hold(io_);
    if (SEEK64(fd_, static_cast<int64_t>(offset), SEEK_SET) < 0) refuse(path_, "cannot seek in the temporary file");
    while (length > 0) {
        // Transfers go in pieces of at most 1 GiB, so the count fits the unsigned int that _read
        // and _write take; after a short write the loop resumes where it stopped.
        unsigned piece = length > (1u << 30) ? (1u << 30) : unsigned(length);
        auto n = WRITE_FD(fd_, data, piece);
        if (n <= 0) refuse(path_, "write error in the temporary file (disk full?)");
        data += n;
        length -= size_t(n);
        offset += uint64_t(n);
    }
    // Rewriting earlier bytes never shrinks size_; only commit can set it lower.
    if (offset > size_) size_ = offset;
}

void SpoolFile::readRaw(uint64_t offset, uint64_t length, uint8_t* dst) const {
    std::lock_guard<std::mutex> hold(io_);
    if (SEEK64(fd_, static_cast<int64_t>(offset), SEEK_SET) < 0) refuse(path_, "cannot seek in the temporary file");
    while (length > 0) {
        unsigned piece = length > (1u << 30) ? (1u << 30) : unsigned(length);
        auto n = READ_FD(fd_, dst, piece);
        if (n <= 0) refuse(path_, "read error in the temporary file");
        dst += n;
        length -= uint64_t(n);
    }
}

uint64_t SpoolFile::append(const Bytes& bytes) {
    std::lock_guard<std::mutex> hold(writer_);
    // Holding writer_ keeps a Stream from starting between reading the size and writing there, and
    // it keeps two appends from getting the same offset.
    uint64_t at = size();
    writeAt(at, bytes.data(), bytes.size());
    return at;
}

// The Stream holds writer_ from here until it is destroyed, so its start stays at the end of the
// file throughout.
SpoolFile::Stream::Stream(SpoolFile& spool) : spool_(spool), lock_(spool.writer_) { start_ = end_ = spool.size(); }

void SpoolFile::Stream::write(const uint8_t* data, size_t length) {
    spool_.writeAt(end_, data, length);
    end_ += length;
}

void SpoolFile::Stream::readBack(uint64_t offset, uint8_t* data, size_t length) {
    spool_.copyAt(offset, length, data, "spooled data");
}

void SpoolFile::Stream::rewrite(uint64_t offset, const uint8_t* data, size_t length) { spool_.writeAt(offset, data, length); }

void SpoolFile::Stream::commit() {
    std::lock_guard<std::mutex> hold(spool_.io_);
    spool_.size_ = end_;  // a restarted entry may leave longer bytes behind: they are cut off
}
