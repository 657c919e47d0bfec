#include "bench/calendar.h"

#include "bench/pit.h"

namespace bench {

uint8_t days_in_month(uint16_t year, uint8_t month) {
    static const uint8_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return uint8_t(days[month - 1] + (month == 2 && leap ? 1 : 0));
}

dos_date next_day(dos_date d) {
    if (++d.day > days_in_month(d.year, d.month)) {
        d.day = 1;
        if (++d.month > 12) { d.month = 1; ++d.year; }
    }
    return d;
}

dos_clock clock_of_ticks(uint32_t ticks) {
    const uint64_t hundredths = uint64_t(ticks) * 65536 * 100 / pit_hz;
    return dos_clock{uint8_t(hundredths / 360000), uint8_t(hundredths / 6000 % 60),
                     uint8_t(hundredths / 100 % 60), uint8_t(hundredths % 100)};
}

uint32_t ticks_of_clock(const dos_clock &t) {
    const uint64_t hundredths = ((t.hour * 60u + t.minute) * 60u + t.second) * 100u + t.hundredths;
    return uint32_t((hundredths * pit_hz + 6553600 - 1) / 6553600);  // the first tick at or after it
}

}  // namespace bench
