/*
 * OutputPlan keeps its pieces in write order and size_ as the sum of their sizes, which every
 * mutator updates. writePlan walks the pieces in order, writing made bytes at once and streaming
 * input ranges in 1 MiB chunks. Both writers go through TemporaryOutput, which writes
 * PATH.mksfx-tmp and renames it to PATH on commit; its destructor deletes the temporary file if
 * commit never finished.
 */
#include "builder/layout/output_plan.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <filesystem>
#include <fstream>

#include "builder/common/build_error.h"
#include "builder/common/progress_line.h"

void OutputPlan::add(Bytes bytes) {
    // Empty additions add no piece, so no piece in the plan is empty.
    if (bytes.empty()) return;
    size_ += bytes.size();
    Piece piece;
    piece.bytes = std::move(bytes);
    pieces_.push_back(std::move(piece));
}

void OutputPlan::addInput(uint64_t offset, uint64_t length) {
    if (length == 0) return;
    Piece piece;
    piece.fromInput = true;
    piece.inputOffset = offset;
    piece.inputLength = length;
    size_ += length;
    pieces_.push_back(std::move(piece));
}

void OutputPlan::addZeros(uint64_t count) {
    if (count == 0) return;
    Piece piece;
    // Zeros are held as made bytes, so overwrite can later replace them.
    piece.bytes.assign(static_cast<size_t>(count), 0);
    size_ += count;
    pieces_.push_back(std::move(piece));
}

void OutputPlan::append(const OutputPlan& more) {
    for (const Piece& p : more.pieces_) {
        pieces_.push_back(p);
        size_ += p.size();
    }
}

void OutputPlan::truncate(uint64_t newSize) {
    // Pops whole trailing pieces while they fit in the excess, then shortens the last one.
    // Example: pieces of 10 and 20 bytes, truncate(15): excess 15 is less than 20, so the last
    // piece keeps 5 bytes and size_ becomes 15. A newSize at or above size_ changes nothing.
    while (size_ > newSize) {
        Piece& last = pieces_.back();
        uint64_t excess = size_ - newSize;
        if (last.size() <= excess) {
            size_ -= last.size();
            pieces_.pop_back();
            continue;
        }
        // An input piece keeps its offset, so only the tail of its range is dropped.
        if (last.fromInput)
            last.inputLength -= excess;
        else
            last.bytes.resize(static_cast<size_t>(last.bytes.size() - excess));
        size_ = newSize;
    }
}

void OutputPlan::overwrite(uint64_t at, const Bytes& bytes) {
    uint64_t start = 0;
    for (Piece& p : pieces_) {
        // The range must lie wholly inside one made piece; a range crossing two pieces, or
        // touching copied input, reaches the throw.
        if (!p.fromInput && at >= start && at + bytes.size() <= start + p.size()) {
            std::copy(bytes.begin(), bytes.end(), p.bytes.begin() + long(at - start));
            return;
        }
        start += p.size();
    }
    throw std::logic_error("OutputPlan::overwrite outside a piece made here");
}

namespace {

class TemporaryOutput {
public:
    explicit TemporaryOutput(const std::string& path) : path_(path), temp_(path + ".mksfx-tmp") {
        // trunc replaces any temporary file left by an earlier run.
        stream_.open(temp_, std::ios::binary | std::ios::trunc);
        if (!stream_) refuse(path_, "cannot create the file");
    }
    ~TemporaryOutput() {
        // Runs on a refusal thrown mid-write too, deleting the partial temporary file.
        if (!done_) {
            stream_.close();
            std::remove(temp_.c_str());
        }
    }
    void write(const uint8_t* data, size_t length) {
        stream_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
        if (!stream_) refuse(path_, "write error (disk full?)");
    }
    void commit() {
        stream_.close();
        // close flushes buffered data, so failures of that last write show only here.
        if (!stream_) refuse(path_, "write error (disk full?)");
        std::error_code ec;
        std::filesystem::rename(temp_, path_, ec);
        if (ec && std::filesystem::exists(path_)) {
            // Some platforms do not rename over an existing file.
            std::filesystem::remove(path_, ec);
            std::filesystem::rename(temp_, path_, ec);
        }
        if (ec) refuse(path_, "cannot replace the file: " + ec.message());
        // Set only after a successful rename, so the destructor never deletes the placed file.
        done_ = true;
    }

private:
    std::string path_, temp_;
    std::ofstream stream_;
    bool done_ = false;
};

}  // namespace

void writePlan(const OutputPlan& plan, const InputFile& input, const std::string& path, bool showProgress) {
    ProgressLine progress("writing", plan.size(), !showProgress);
    uint64_t written = 0;
    TemporaryOutput out(path);
    const uint64_t chunk = 1 << 20;
    Bytes buffer;
    for (const Piece& piece : plan.pieces()) {
        if (!piece.fromInput) {
            out.write(piece.bytes.data(), piece.bytes.size());
            continue;
        }
        for (uint64_t done = 0; done < piece.inputLength;) {
            uint64_t n = std::min(chunk, piece.inputLength - done);
            buffer.resize(static_cast<size_t>(n));
            input.copyAt(piece.inputOffset + done, n, buffer.data(), "entry data");
            out.write(buffer.data(), buffer.size());
            done += n;
            // Only bytes copied from the input advance the progress line; made bytes are written
            // without counting.
            progress.update(written += n);
        }
    }
    // The file is renamed into place before the progress line completes.
    out.commit();
    progress.complete();
}

void writeBytes(const Bytes& bytes, const std::string& path) {
    TemporaryOutput out(path);
    out.write(bytes.data(), bytes.size());
    out.commit();
}
