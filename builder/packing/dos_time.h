// File times as ZIP stores them: a DOS date and time in local time, to two seconds, 1980 to 2107.
#pragma once
#include <cstdint>
#include <optional>

struct DosTime {
    uint16_t time = 0;  // hours << 11 | minutes << 5 | seconds / 2
    uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
};

// The local time of t as a DOS time, like zip: odd seconds rounded up to the next even second,
// times before 1980 held at 1980-01-01 00:00:00, after 2107 at 2107-12-31 23:59:58.
DosTime dosTimeOf(int64_t t);

// SOURCE_DATE_EPOCH from the environment when it is set; refuses (BuildError) when it is not a
// whole number of seconds.
std::optional<int64_t> sourceDateEpoch();
