// Random access to the input archive. mksfx never holds a whole archive in memory (mksfx.exe is a
// 32-bit program and archives reach 4 GiB): it reads headers where it needs them and copies entry
// data from the input straight to the output. Every read is bounds-checked against the size, so a
// hostile offset becomes a refusal, never a read outside the file.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>

#include "builder/common/byte_order.h"

class InputFile {
public:
    explicit InputFile(std::string displayName) : name_(std::move(displayName)) {}
    virtual ~InputFile() = default;

    const std::string& name() const { return name_; }
    virtual uint64_t size() const = 0;

    // Reads length bytes at offset; refuses with "NAME: what lies outside the file" when the range
    // does not lie wholly inside the file.
    Bytes readAt(uint64_t offset, uint64_t length, const char* what) const;
    // Copies a range into dst, same check.
    void copyAt(uint64_t offset, uint64_t length, uint8_t* dst, const char* what) const;

protected:
    virtual void readRaw(uint64_t offset, uint64_t length, uint8_t* dst) const = 0;

private:
    std::string name_;
};

// An input held in memory (tests, small archives).
class MemoryInput : public InputFile {
public:
    MemoryInput(std::string displayName, Bytes data) : InputFile(std::move(displayName)), data_(std::move(data)) {}
    uint64_t size() const override { return data_.size(); }

protected:
    void readRaw(uint64_t offset, uint64_t length, uint8_t* dst) const override;

private:
    Bytes data_;
};

// An input read from a file on demand.
class DiskInput : public InputFile {
public:
    // Opens path; refuses with "PATH: cannot open" when it cannot.
    explicit DiskInput(const std::string& path);
    uint64_t size() const override { return size_; }

protected:
    void readRaw(uint64_t offset, uint64_t length, uint8_t* dst) const override;

private:
    mutable std::ifstream stream_;
    uint64_t size_ = 0;
};

// Reads a whole (small) file, such as the stub.
Bytes readWholeFile(const std::string& path);
