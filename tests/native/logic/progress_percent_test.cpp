// The meter's percentage. The wiring (the meter's positions during a run) runs under Wine in
// tests/win32/ui/run_display_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>

#include "archive/progress_percent.h"

namespace {

struct PercentCase {
    uint64_t done, total;
    const char* what;
    uint16_t percent;
};

// Failures name the case by what it is.
void PrintTo(const PercentCase& c, std::ostream* os) { *os << c.what; }

// Several rows straddle the 32-bit product. 0x028F5C29 is 42949673, and ×100 gives 4294967300,
// just over 0xFFFFFFFF, so the result is 1. One less gives 4294967200, below the total, so the
// result is 0.
const PercentCase PercentCases[] = {
    {0, 0, "nothing to unzip counts as complete", 100},
    {5, 0, "bytes done of a total of 0", 100},
    {0, 1000, "nothing done yet", 0},
    {65536, 1000000, "the first 64 KiB of a million", 6},
    {999999, 1000000, "one byte short of the end", 99},
    {1000000, 1000000, "all done", 100},
    {2000000, 1000000, "more than announced stays at 100", 100},
    {50000000, 100000000, "exactly half", 50},
    {99999999, 100000000, "one byte short of a large total", 99},
    {0xFFFFFFFE, 0xFFFFFFFF, "one byte short of the largest total", 99},
    {0x80000000, 0xFFFFFFFF, "half of the largest total", 50},
    {0x028F5C29, 0xFFFFFFFF, "just above 1 % of the largest total", 1},
    {0x028F5C28, 0xFFFFFFFF, "just below it", 0},
    {42949673, 42949673, "a total whose hundredfold overflows 32 bits", 100},
    {1, 3, "a third is rounded down", 33},
    {2, 3, "two thirds are rounded down", 66},
    {0xFFFFFFFF, 0xFFFFFFFF, "the largest total, all done", 100},
    {0, 1, "a total of one byte, nothing done", 0},
    {5ull << 30, 10ull << 30, "half of 10 GiB: byte counts past 4 GiB", 50},
    {0x100000000ull, 0x100000001ull, "one byte short of 4 GiB + 1", 99},
    {0xFFFFFFFFFFFFFFFEull, 0xFFFFFFFFFFFFFFFFull, "one byte short of the largest 64-bit total", 99},
    {0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull, "half of the largest 64-bit total", 50},
};

class Percentages : public testing::TestWithParam<PercentCase> {};

TEST_P(Percentages, ProgressPercent) {
    const PercentCase& c = GetParam();
    EXPECT_EQ(c.percent, ProgressPercent(c.done, c.total)) << c.what << ": " << c.done << " of " << c.total;
    // The other rows are clamped to 100 by rule, not by the ratio, so only these rows are checked
    // against it.
    if (c.total != 0 && c.done < c.total) {  // the row agrees with 64-bit arithmetic
        // 128 bits keep done × 100 from wrapping even for totals near 2^64.
        EXPECT_EQ(static_cast<unsigned __int128>(c.done) * 100 / c.total, c.percent) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, Percentages, testing::ValuesIn(PercentCases));

// Against 64-bit arithmetic over a spread of totals and shares of them.
TEST(ProgressPercent, AgreesWithWideArithmetic) {
    uint32_t total = 1;
    // The totals run 1, 10, 37, 118, … and wrap in 32 bits after about twenty steps, which spreads
    // them over the range.
    for (int i = 0; i < 300; i++, total = total * 3 + 7) {
        for (uint32_t share : {0u, 1u, 7u, 50u, 99u, 100u}) {
            // Odd shares add one byte; for example, total 10 at 99 % gives 9 + 1 = 10, which
            // reaches the total and so expects 100.
            uint32_t done = uint32_t(uint64_t(total) * share / 100) + (share % 2);
            uint16_t expected = done >= total ? 100 : uint16_t(uint64_t(done) * 100 / total);
            ASSERT_EQ(expected, ProgressPercent(done, total)) << done << " of " << total;
        }
    }
}

}  // namespace
