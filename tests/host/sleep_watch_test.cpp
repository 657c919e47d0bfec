// When sleep() stops waiting, fed with the DOS time as it advances tick by
// tick.
#include <gtest/gtest.h>

#include <initializer_list>

#include "kit/resident/sound/dostime.h"

namespace {

// DOS derives the time of day from the BIOS tick count: 1800B0h ticks from
// midnight to midnight, which is 1193180 / 65536 ticks a second.  That rate
// is DOS's, one below the timer's own clock (pit::clock_hz), and the test
// follows DOS.
constexpr uint32_t ticks_per_day = 0x1800B0;
constexpr uint32_t dos_clock_hz = 1193180;
constexpr double ticks_per_second = dos_clock_hz / 65536.0;

dos_time time_at_tick(uint32_t tick) {
    const uint64_t hundredths = (uint64_t)(tick % ticks_per_day) * 65536 * 100 / dos_clock_hz;
    const uint32_t seconds = (uint32_t)(hundredths / 100);
    return dos_time{(uint8_t)(seconds / 3600), (uint8_t)(seconds / 60 % 60), (uint8_t)(seconds % 60),
                    (uint8_t)(hundredths % 100)};
}

// The first tick on which sleep(seconds) started at `tick` returns: its
// polls see every tick's time.
uint32_t ticks_waited(uint32_t start_tick, unsigned seconds) {
    sleep_watch watch(time_at_tick(start_tick), seconds);
    for (uint32_t t = start_tick;; ++t)
        if (watch.over(time_at_tick(t))) return t - start_tick;
}

// The first tick of the day whose time reads h:m:s with at least `hundredths`.
uint32_t tick_at(unsigned h, unsigned m, unsigned s, unsigned hundredths) {
    const uint32_t from = (uint32_t)((h * 3600 + m * 60 + s) * ticks_per_second) - 2;
    for (uint32_t t = from;; ++t) {
        const dos_time d = time_at_tick(t);
        if (d.hour == h && d.minute == m && d.second == s && d.hundredths >= hundredths) return t;
    }
}

TEST(SleepWatch, HoldsAboutTheSecondsAskedForWhereverItStarts) {
    struct start { const char *what; uint32_t tick; };
    const start starts[] = {
        {"just after a second began", tick_at(10, 20, 30, 0)},
        {"in the middle of a second", tick_at(10, 20, 30, 50)},
        {"at the 90 hundredths cap", tick_at(10, 20, 30, 90)},
        {"past the cap", tick_at(10, 20, 30, 95)},
        {"before a minute rolls over", tick_at(10, 20, 59, 60)},
        {"before an hour rolls over", tick_at(10, 59, 59, 30)},
        {"before midnight", tick_at(23, 59, 59, 40)},
    };
    for (const auto &s : starts) {
        const unsigned start_hundredths = time_at_tick(s.tick).hundredths;
        for (unsigned seconds : {1u, 2u, 5u}) {
            const double waited = ticks_waited(s.tick, seconds) / ticks_per_second;
            // The hundredths are met within one tick; a start past 90 ends at
            // 90 in the last second, that much early.
            const double early = start_hundredths > 90 ? (start_hundredths - 90) / 100.0 : 0;
            EXPECT_GE(waited, seconds - early - 0.06) << s.what << ", sleep " << seconds;
            EXPECT_LE(waited, seconds - early + 0.06) << s.what << ", sleep " << seconds;
        }
    }
}

TEST(SleepWatch, ZeroSecondsIsOverAtOnce) {
    EXPECT_EQ(ticks_waited(tick_at(12, 0, 0, 40), 0), 0u);
}

// A handler that kept the tick waiting can make the readings skip from 88
// to the next second: the wait ends there instead of a second later.
TEST(SleepWatch, ASkippedTargetEndsAtTheNextSecond) {
    sleep_watch watch({8, 0, 0, 95}, 1);  // target capped at 90
    EXPECT_FALSE(watch.over({8, 0, 0, 99}));
    EXPECT_FALSE(watch.over({8, 0, 1, 4}));   // the one second change
    EXPECT_FALSE(watch.over({8, 0, 1, 88}));
    EXPECT_TRUE(watch.over({8, 0, 2, 10}));
}

}  // namespace
