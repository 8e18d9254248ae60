/*
 * Classifies a path through std::filesystem, following a symbolic link or not as asked, then takes
 * its modification time from the C stat calls; describeKind turns the kind found into wording for
 * messages.
 */
#include "builder/packing/file_status.h"

#include <sys/stat.h>
#include <sys/types.h>

namespace fs = std::filesystem;

FileStatus fileStatus(const fs::path& path, bool followLinks) {
    FileStatus out;
    std::error_code ec;
    fs::file_status s = followLinks ? fs::status(path, ec) : fs::symlink_status(path, ec);
    switch (s.type()) {
    case fs::file_type::regular: out.kind = FileKind::Regular; break;
    case fs::file_type::directory: out.kind = FileKind::Folder; break;
    case fs::file_type::symlink: out.kind = FileKind::Link; break;
    case fs::file_type::block:
    case fs::file_type::character: out.kind = FileKind::Device; break;
    case fs::file_type::socket: out.kind = FileKind::Socket; break;
    case fs::file_type::fifo: out.kind = FileKind::Pipe; break;
    case fs::file_type::not_found:
    // A path that is absent, or whose status cannot be read, stays Missing with size and time
    // zero.
    case fs::file_type::none: return out;
    default: out.kind = FileKind::Other; break;
    }
#ifdef _WIN32
    struct _stat64 st;
    // When the stat call fails, the time stays 0 and the kind already found is kept.
    if (_wstat64(path.c_str(), &st) == 0) out.mtime = st.st_mtime;
#else
    struct stat st;
    if ((followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) == 0) out.mtime = st.st_mtime;
#endif
    // Only a regular file gets a size; a failing size query gives 0 rather than an error.
    if (out.kind == FileKind::Regular) {
        out.size = fs::file_size(path, ec);
        if (ec) out.size = 0;
    }
    return out;
}

const char* describeKind(FileKind kind) {
    switch (kind) {
    case FileKind::Device: return "a device";
    case FileKind::Socket: return "a socket";
    case FileKind::Pipe: return "a named pipe";
    case FileKind::Link: return "a symbolic link";
    case FileKind::Folder: return "a folder";
    case FileKind::Regular: return "a file";
    case FileKind::Missing: return "missing";
    // Other, and any kind not listed above, gets the general wording.
    default: return "neither a file nor a folder";
    }
}

// u8string gives UTF-8 text on Windows, where paths are wide strings, just as it does elsewhere.
std::string displayPath(const fs::path& path) { return path.u8string(); }
