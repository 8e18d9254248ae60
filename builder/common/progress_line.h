// The progress line of long runs: "mksfx: packing 41% (210 of 512 MB)" on standard error,
// rewritten in place at most four times a second, shown only for inputs over 100 MB and only
// when standard error is a terminal (a log file gets no carriage returns), never with --quiet.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

class ProgressLine {
public:
    ProgressLine(std::string activity, uint64_t total, bool quiet);
    ~ProgressLine();  // ends a line that was shown
    void update(uint64_t done);
    // Shows the line at 100 % (if it was shown at all).
    void complete();

private:
    std::string activity_;
    uint64_t total_;
    bool shown_ = false, enabled_;
    std::chrono::steady_clock::time_point last_;
};

// True when standard error is a terminal.
bool stderrIsTerminal();
