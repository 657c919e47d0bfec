#include "kit/resident/print/date.h"
#include "kit/machine/direct_calls.h"

void getdate(date *d) {
    // DL the day and DH the month lie in the record's order.
    static_assert(__builtin_offsetof(date, da_mon) == __builtin_offsetof(date, da_day) + 1, "day, then month");
    uint16_t year, day_month;
    direct_dos_date(year, day_month);
    d->da_year = (int16_t)year;
    d->da_day = (int8_t)day_month;
    d->da_mon = (int8_t)(day_month >> 8);
}
