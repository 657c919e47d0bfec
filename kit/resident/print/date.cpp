#include "kit/resident/print/date.h"
#include "kit/machine/direct_calls.h"

void getdate(date *d) {
    uint16_t year;
    uint8_t month, day;
    direct_dos_date(year, month, day);
    d->da_year = (int16_t)year;
    d->da_day = (int8_t)day;
    d->da_mon = (int8_t)month;
}
