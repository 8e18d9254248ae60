/*
 * Draws a progress line on standard error, redrawn in place after a carriage return; whether it
 * shows is fixed at construction, and the destructor ends a shown line.
 */
#include "builder/common/progress_line.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {
const uint64_t kShownFrom = 100'000'000;
const auto kInterval = std::chrono::milliseconds(250);
}  // namespace

bool stderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

// Requiring a total over 100 MB also keeps the percentage's divisor nonzero.
ProgressLine::ProgressLine(std::string activity, uint64_t total, bool quiet)
    : activity_(std::move(activity)), total_(total), enabled_(!quiet && total > kShownFrom && stderrIsTerminal()) {}

void ProgressLine::update(uint64_t done) {
    if (!enabled_) return;
    auto now = std::chrono::steady_clock::now();
    // The first update always draws; later ones wait 250 ms since the last draw.
    if (shown_ && now - last_ < kInterval) return;
    last_ = now;
    shown_ = true;
    // For example, 210,000,000 done of 512,000,000 gives 41% and "210 of 512 MB".
    std::fprintf(stderr, "\rmksfx: %s %3u%% (%llu of %llu MB)", activity_.c_str(), unsigned(done * 100 / total_),
                 (unsigned long long)(done / 1000000), (unsigned long long)(total_ / 1000000));
    std::fflush(stderr);
}

void ProgressLine::complete() {
    if (!shown_) return;
    std::fprintf(stderr, "\rmksfx: %s 100%% (%llu of %llu MB)", activity_.c_str(), (unsigned long long)(total_ / 1000000),
                 (unsigned long long)(total_ / 1000000));
}

ProgressLine::~ProgressLine() {
    if (shown_) std::fputs("\n", stderr);
}
