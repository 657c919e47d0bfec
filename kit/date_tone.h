// The date line and the tone with which the break handlers answer the
// user's break keys: a tone on the speaker and today's date as DD.MM.YYYY on
// one line.  The handlers differ in the tone's frequency, in how its length
// is waited out and in which of the two comes first; each variant is a
// constant below.
//
// When DOS is busy (kit/dos_busy.h) the handler calls no DOS at all: the date
// comes from the BIOS real-time clock, the line goes to the screen at the
// cursor through the BIOS, and a wait that would poll the DOS time follows
// the timer instead.  While the handler does call DOS, INT 23h and INT 24h
// are its own (kit/break_guard.h).  Otherwise the line goes through DOS to
// standard output, except for a break that goes on while standard output is
// the console: then it goes to the screen through the BIOS too, so that
// DOS's pending break stays for the interrupted program.
#pragma once
#include <stdint.h>

struct date;

enum class tone_wait : uint8_t {
    sleep,  // `length` seconds of the DOS time (kit/clock.h sleep)
    delay,  // `length` milliseconds of the timer (kit/clock.h delay)
};

struct date_tone_variant {
    uint16_t hz;
    tone_wait wait;
    uint16_t length;
    bool date_first;  // the date line before the tone, else after it
    // The break goes on: the line leaves DOS's pending break for the
    // interrupted program (kit/break_guard.h).
    bool break_goes_on;
};

// The break handler on INT 1Bh of the resident break watcher (int23h).
constexpr date_tone_variant brkwatch_date_tone{1600, tone_wait::sleep, 1, false, false};
// The break handler on INT 1Bh of the resident break bell (int1Bh).
constexpr date_tone_variant brkbell_date_tone{1700, tone_wait::delay, 100, false, true};
// The Ctrl-C handler on INT 23h of the register snapshot (int23h).
constexpr date_tone_variant regsnap_date_tone{1600, tone_wait::sleep, 1, true, false};

// The format of the date line: day, month, year.
extern const char date_format[];  // "%.2d.%.2d.%.4d\n"

// The tone and the date line of `v`, in its order.  `a` receives the date;
// `fmt` is printed with its day, month and year (widened to int).  The
// speaker is silent when it returns.
void date_and_tone(const date_tone_variant &v, struct date *a, const char *fmt);

// The real-time clock's date as INT 1Ah function 04h gives it, in BCD: CH
// century, CL year, DH month, DL day.  False when a digit is not decimal or
// the month or day cannot be one.
struct rtc_date {
    int16_t year;
    int8_t month, day;
};
constexpr bool bcd_byte(uint8_t b, uint8_t &out) {
    if ((b >> 4) > 9 || (b & 15) > 9) return false;
    out = (uint8_t)((b >> 4) * 10 + (b & 15));
    return true;
}
constexpr bool decode_rtc_date(uint16_t cx, uint16_t dx, rtc_date &out) {
    // Century, year, month, day: the bytes of CX and DX, high byte first.
    const uint32_t bytes = (uint32_t)cx << 16 | dx;
    uint8_t v[4] = {};
    for (int i = 0; i < 4; ++i)
        if (!bcd_byte((uint8_t)(bytes >> (24 - 8 * i)), v[i])) return false;
    if (v[2] < 1 || v[2] > 12 || v[3] < 1 || v[3] > 31) return false;
    out = rtc_date{(int16_t)(v[0] * 100 + v[1]), (int8_t)v[2], (int8_t)v[3]};
    return true;
}
