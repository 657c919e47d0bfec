// The date and the time of day.  The machine's calendar is the date its
// real-time clock keeps; the BIOS reports it and DOS takes it in and sets
// it.  The time of day is the BIOS's tick count since midnight.
#pragma once
#include <cstdint>

namespace bench {

struct dos_date {
    uint16_t year;
    uint8_t month, day;
};
struct dos_clock {
    uint8_t hour, minute, second, hundredths = 0;
};
uint8_t days_in_month(uint16_t year, uint8_t month);
dos_date next_day(dos_date d);
// Time of day from a count of timer ticks since midnight, as DOS computes it.
dos_clock clock_of_ticks(uint32_t ticks);
uint32_t ticks_of_clock(const dos_clock &t);

class calendar {
public:
    explicit calendar(dos_date date) : date_(date) {}
    dos_date date() const { return date_; }
    void set(dos_date date) { date_ = date; }

private:
    dos_date date_;
};

}  // namespace bench
