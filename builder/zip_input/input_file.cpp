/*
 * Reads byte ranges of an input after checking them against its size. readAt and copyAt do the
 * range check, then hand the read to readRaw, which copies from memory or seeks and reads in a
 * binary file stream. readWholeFile opens a disk input and reads all of it.
 */
#include "builder/zip_input/input_file.h"

#include <cstring>

#include "builder/common/build_error.h"

Bytes InputFile::readAt(uint64_t offset, uint64_t length, const char* what) const {
    Bytes out(static_cast<size_t>(length));
    copyAt(offset, length, out.data(), what);
    return out;
}

void InputFile::copyAt(uint64_t offset, uint64_t length, uint8_t* dst, const char* what) const {
    // Testing length against size() - offset rather than offset + length keeps a huge length from
    // wrapping around; the offset is tested first so the subtraction cannot underflow.
    if (offset > size() || length > size() - offset)
        refuse(name(), std::string(what) + " lies outside the file (damaged or truncated archive)");
    if (length) readRaw(offset, length, dst);
}

void MemoryInput::readRaw(uint64_t offset, uint64_t length, uint8_t* dst) const {
    std::memcpy(dst, data_.data() + offset, static_cast<size_t>(length));
}

DiskInput::DiskInput(const std::string& path) : InputFile(path), stream_(path, std::ios::binary) {
    if (!stream_) refuse(path, "cannot open for reading");
    stream_.seekg(0, std::ios::end);
    std::streamoff end = stream_.tellg();
    if (end < 0) refuse(path, "cannot determine the file size");
    size_ = static_cast<uint64_t>(end);
}

void DiskInput::readRaw(uint64_t offset, uint64_t length, uint8_t* dst) const {
    // seekg does nothing while failbit is set, so state left by an earlier failed read is cleared
    // first.
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    stream_.read(reinterpret_cast<char*>(dst), static_cast<std::streamsize>(length));
    if (uint64_t(stream_.gcount()) != length) refuse(name(), "read error");
}

Bytes readWholeFile(const std::string& path) {
    DiskInput in(path);
    // Caps the whole-file buffer at 1 GiB.
    if (in.size() > (uint64_t(1) << 30)) refuse(path, "too large");
    return in.readAt(0, in.size(), "the file");
}
