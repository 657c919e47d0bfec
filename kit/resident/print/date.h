// The DOS date (function 2Ah).  Safe to run from a resident handler.
#pragma once
#include <stdint.h>

#include "kit/machine/direct_calls.h"

// The DOS date record, as DOS function 2Ah gives it.
struct date {
    int16_t da_year;
    int8_t da_day;
    int8_t da_mon;
};
static_assert(sizeof(date) == 4, "date record layout");
static_assert(__builtin_offsetof(date, da_year) == 0, "date record layout");
static_assert(__builtin_offsetof(date, da_day) == 2, "date record layout");
static_assert(__builtin_offsetof(date, da_mon) == 3, "date record layout");

inline void getdate(date *d) {
    // DL the day and DH the month lie in the record's order.
    uint16_t year, day_month;
    direct_dos_date(year, day_month);
    d->da_year = (int16_t)year;
    d->da_day = (int8_t)day_month;
    d->da_mon = (int8_t)(day_month >> 8);
}
