// The share of a run that is done, as the meter shows it. No Windows header: tested natively.
#pragma once
#include <stdint.h>

// Progress percentage 0..100 of done against total without overflow; 100 when total is 0.
uint16_t ProgressPercent(uint64_t done, uint64_t total);
