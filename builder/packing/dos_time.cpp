/*
 * Converts Unix seconds to the DOS date and time that ZIP stores, through the system's local-time
 * conversion, and reads SOURCE_DATE_EPOCH so that a build can pin its file times.
 */
#include "builder/packing/dos_time.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "builder/common/build_error.h"

namespace {

bool localTime(int64_t t, std::tm& out) {
    std::time_t value = static_cast<std::time_t>(t);
    // A time_t narrower than 64 bits cannot hold t; the caller then clamps to the earliest or
    // latest time by the sign of t.
    if (int64_t(value) != t) return false;
#ifdef _WIN32
    return localtime_s(&out, &value) == 0;
#else
    return localtime_r(&value, &out) != nullptr;
#endif
}

}  // namespace

DosTime dosTimeOf(int64_t t) {
    const DosTime earliest = {0, (0 << 9) | (1 << 5) | 1};
    const DosTime latest = {(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
    // Example: t = 5 becomes 6 and t = 6 stays 6, because DOS keeps seconds in steps of two.
    t += t & 1;  // zip rounds an odd second up
    std::tm tm;
    if (!localTime(t, tm)) return t < 0 ? earliest : latest;
    int year = tm.tm_year + 1900;
    if (year < 1980) return earliest;
    if (year > 2107) return latest;
    DosTime d;
    d.time = uint16_t(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    d.date = uint16_t((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    return d;
}

std::optional<int64_t> sourceDateEpoch() {
    const char* text = std::getenv("SOURCE_DATE_EPOCH");
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    // Trailing text such as '12x' and negative values are refused; an empty variable counts as
    // unset.
    if (*end != 0 || value < 0) refuse("SOURCE_DATE_EPOCH", std::string("'") + text + "' is not a number of seconds since 1970");
    return int64_t(value);
}
