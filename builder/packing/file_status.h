// What mksfx needs to know about a file or folder it packs: its kind, size and modification
// time, read through the system (lstat/stat here, _wstat64 on Windows) because the standard
// library's file clock has no portable epoch in C++17.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

enum class FileKind { Missing, Regular, Folder, Link, Device, Socket, Pipe, Other };

struct FileStatus {
    FileKind kind = FileKind::Missing;
    uint64_t size = 0;   // regular files
    int64_t mtime = 0;   // seconds since 1970-01-01 00:00 UTC
};

// The status of path itself (a symbolic link is FileKind::Link), or of what it leads to when
// followLinks. Missing when it does not exist (or a link leads nowhere).
FileStatus fileStatus(const std::filesystem::path& path, bool followLinks);

// "a device", "a socket", ... for messages.
const char* describeKind(FileKind kind);

// The path as mksfx shows it in messages (UTF-8).
std::string displayPath(const std::filesystem::path& path);
