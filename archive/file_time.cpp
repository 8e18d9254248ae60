// Stamps the output file with the entry's DOS modification time.
#include "archive/entry_extractor.h"
#include "archive/record_walker.h"

// Every field of a DOS time and date is clamped into its range (the other bits stay):
//   time  bits 0-4 seconds/2 (at most 29), 5-10 minutes (59), 11-15 hours (23)
//   date  bits 0-4 day (0 becomes 1), 5-8 month (0 becomes 1, above 12 becomes 12),
//         9-15 years since 1980 (all valid)
// A day the month does not have (31 April, 30 February) is refused by the platform; the file
// then gets the last day the month has, found by stepping the day back.
void SetOutputFileTime() {
    uint16_t time = LocalHeader.dosTime, date = LocalHeader.dosDate;
    if ((time & 0x1F) > 29) time = (uint16_t)((time & ~0x1F) | 29);
    if (((time >> 5) & 0x3F) > 59) time = (uint16_t)((time & ~0x7E0) | (59 << 5));
    if ((time >> 11) > 23) time = (uint16_t)((time & 0x7FF) | (23 << 11));
    if ((date & 0x1F) == 0) date |= 1;
    uint16_t month = (date >> 5) & 0xF;
    if (month == 0) date |= 1 << 5;
    else if (month > 12) date = (uint16_t)((date & ~0x1E0) | (12 << 5));

    enum { SHORTEST_MONTH = 28 };
    FILETIME local, universal;
    while (!DosDateTimeToFileTime(date, time, &local)) {
        if ((date & 0x1F) <= SHORTEST_MONTH) return;   // refused for another reason: leave the time
        date--;
    }
    LocalFileTimeToFileTime(&local, &universal);
    HANDLE file = (HANDLE)(INT_PTR)OutputFile;
    SetFileTime(file, &universal, &universal, &universal);
}
