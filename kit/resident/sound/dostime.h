// The DOS time of day and the rule by which sleep() decides that it has
// waited long enough.  Pure code, also compiled on the host.
//
// DOS derives the time from the BIOS tick count, so the hundredths advance in
// steps of 5 or 6 (one tick is about 5.49 hundredths) and not every value
// between 0 and 99 is seen.
#pragma once
#include <stdint.h>

// The time as DOS function 2Ch gives it.
struct dos_time {
    uint8_t hour;        // CH
    uint8_t minute;      // CL
    uint8_t second;      // DH
    uint8_t hundredths;  // DL
};

// Watches successive readings of the time for sleep(seconds): the wait is
// over once the second has changed `seconds` times and then the hundredths
// have come back up to where they started.  Only changes of the second are
// counted, so minute, hour and midnight rollovers need no special case.
class sleep_watch {
public:
    // The highest hundredths the last stretch waits for.
    static constexpr uint8_t max_target = 90;

    constexpr sleep_watch(dos_time start, unsigned seconds)
        : changes_left_(seconds),
          second_(start.second),
          // The last reading of a second is at least 94 hundredths (steps are
          // at most 6), so a target of 90 or less is always met in time.
          target_(start.hundredths < max_target ? start.hundredths : max_target) {}

    // Feeds the next reading; true once the wait is over.
    bool over(dos_time now) {
        bool new_second = now.second != second_;
        second_ = now.second;
        if (changes_left_ > 0) {
            if (!new_second) return false;
            if (--changes_left_ > 0) return false;
            new_second = false;  // the change just counted opens the last stretch
        }
        // Should the reading at the target be missed, the next second ends the
        // wait rather than a whole further second of waiting.
        return new_second || now.hundredths >= target_;
    }

private:
    unsigned changes_left_;
    uint8_t second_;
    uint8_t target_;
};
