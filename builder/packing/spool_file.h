// The deflated (and encrypted) data of the entries mksfx packs, held in a temporary file beside
// the output until the output is written: mksfx.exe is a 32-bit program and the data may reach
// 4 GiB, so it never lives in memory whole. The file is deleted when it is closed, also when
// mksfx is killed (unlinked at once here, opened delete-on-close on Windows). Entries lie in it
// whole and in any order; the archive layout copies them from where they are.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "builder/zip_input/input_file.h"

class SpoolFile : public InputFile {
public:
    // Creates the file beside besidePath; refuses with "PATH: reason".
    explicit SpoolFile(const std::string& besidePath);
    ~SpoolFile() override;
    uint64_t size() const override;

    // Appends bytes made in memory; returns their offset. Thread-safe.
    uint64_t append(const Bytes& bytes);

    // Exclusive writing of one entry of unknown length: no other append runs until it is done.
    class Stream {
    public:
        explicit Stream(SpoolFile& spool);
        uint64_t start() const { return start_; }
        uint64_t written() const { return end_ - start_; }
        void write(const uint8_t* data, size_t length);
        // Drops everything written so far.
        void restart() { end_ = start_; }
        // Reads back and rewrites bytes already written (encryption in place).
        void readBack(uint64_t offset, uint8_t* data, size_t length);
        void rewrite(uint64_t offset, const uint8_t* data, size_t length);
        // Makes the entry part of the file; without it the bytes are dropped.
        void commit();

    private:
        SpoolFile& spool_;
        std::unique_lock<std::mutex> lock_;
        uint64_t start_, end_;
    };

protected:
    void readRaw(uint64_t offset, uint64_t length, uint8_t* dst) const override;

private:
    void writeAt(uint64_t offset, const uint8_t* data, size_t length);
    int fd_ = -1;
    std::string path_;
    uint64_t size_ = 0;
    mutable std::mutex io_;
    std::mutex writer_;  // held by an append or a Stream
};
