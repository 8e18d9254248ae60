// The share of a run that is done.
#include "archive/progress_percent.h"

// floor(done * 100 / total) without a product that could overflow (or a 64-bit division, which
// the stub has no library for): 100 steps of adding done to a remainder
// kept below total, each wrap of the remainder past total being one percent. Neither the sum
// nor the difference can overflow, since both operands stay below total. A done at or beyond
// the total (or a total of 0) is 100 %.
uint16_t ProgressPercent(uint64_t done, uint64_t total) {
    if (done >= total) return 100;
    uint64_t gap = total - done, remainder = 0;
    uint16_t percent = 0;
    for (int step = 0; step < 100; step++) {
        if (remainder >= gap) {
            remainder -= gap;
            percent++;
        } else {
            remainder += done;
        }
    }
    return percent;
}
