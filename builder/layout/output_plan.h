// A file to be written, described as a row of pieces: bytes made here, or a range of the input
// archive copied as it is. Entry data is never loaded whole; it streams from input to output when
// the plan is written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "builder/common/byte_order.h"
#include "builder/zip_input/input_file.h"

struct Piece {
    Bytes bytes;               // used when !fromInput
    uint64_t inputOffset = 0;  // used when fromInput
    uint64_t inputLength = 0;
    bool fromInput = false;
    uint64_t size() const { return fromInput ? inputLength : bytes.size(); }
};

class OutputPlan {
public:
    void add(Bytes bytes);
    void addInput(uint64_t offset, uint64_t length);
    void addZeros(uint64_t count);
    void append(const OutputPlan& more);
    // Drops everything after the first newSize bytes.
    void truncate(uint64_t newSize);
    // Replaces bytes made here (not copied from the input) at the given position.
    void overwrite(uint64_t at, const Bytes& bytes);

    uint64_t size() const { return size_; }
    const std::vector<Piece>& pieces() const { return pieces_; }

private:
    std::vector<Piece> pieces_;
    uint64_t size_ = 0;
};

// Writes the plan to path through a temporary file beside it, renamed into place at the end, so a
// failure never leaves a half-written file under the final name. Refuses with "PATH: reason".
// With showProgress, a plan over 100 MB shows the progress line on a terminal.
void writePlan(const OutputPlan& plan, const InputFile& input, const std::string& path, bool showProgress = false);

// Writes small bytes to path the same way.
void writeBytes(const Bytes& bytes, const std::string& path);
