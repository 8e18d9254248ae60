// Stamps the output file with the entry's DOS modification time.
#include "archive/entry_extractor.h"
#include "archive/record_walker.h"

// Every field of a DOS time and date is clamped into its range (the other bits stay):
//   time  bits 0-4 seconds/2 (at most 29), 5-10 minutes (59), 11-15 hours (23)
//   date  bits 0-4 day (0 becomes 1, beyond the month's last day becomes that day),
//         5-8 month (0 becomes 1, above 12 becomes 12), 9-15 years since 1980 (all valid)
// The day is clamped here rather than left to the platform: Windows refuses 31 April, while
// Wine turns 30 February into 2 March.
static uint16_t LastDayOfMonth(uint16_t month, uint16_t year) {
    if (month == 2) return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
    return (month == 4 || month == 6 || month == 9 || month == 11) ? 30 : 31;
}

void SetOutputFileTime() {
    uint16_t time = LocalHeader.dosTime, date = LocalHeader.dosDate;
    if ((time & 0x1F) > 29) time = (uint16_t)((time & ~0x1F) | 29);
    if (((time >> 5) & 0x3F) > 59) time = (uint16_t)((time & ~0x7E0) | (59 << 5));
    if ((time >> 11) > 23) time = (uint16_t)((time & 0x7FF) | (23 << 11));
    uint16_t month = (date >> 5) & 0xF;
    if (month == 0) month = 1;
    else if (month > 12) month = 12;
    date = (uint16_t)((date & ~0x1E0) | (month << 5));
    uint16_t day = date & 0x1F, lastDay = LastDayOfMonth(month, (uint16_t)(1980 + (date >> 9)));
    if (day == 0) day = 1;
    else if (day > lastDay) day = lastDay;
    date = (uint16_t)((date & ~0x1F) | day);

    FILETIME local, universal;
    if (!DosDateTimeToFileTime(date, time, &local)) return;   // leave the time of writing
    LocalFileTimeToFileTime(&local, &universal);
    HANDLE file = (HANDLE)(INT_PTR)OutputFile;
    SetFileTime(file, &universal, &universal, &universal);
}
