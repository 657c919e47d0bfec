// The date line and the tone with which the break handlers answer the
// user's break keys: a tone on the speaker and today's date as DD.MM.YYYY on
// one line.  The handlers differ in the tone's frequency, in how its length
// is waited out and in which of the two comes first; each variant is a
// constant below.
//
// When DOS is busy (kit/resident/break/dos_busy.h) the handler calls no DOS at all: the date
// comes from the BIOS real-time clock, the line goes to the screen at the
// cursor through the BIOS, and a wait that would poll the DOS time follows
// the timer instead.  While the handler does call DOS, INT 23h and INT 24h
// are its own (kit/resident/break/break_guard.h).  Otherwise the line goes through DOS to
// standard output, except for a break that goes on while standard output is
// the console: then it goes to the screen through the BIOS too, so that
// DOS's pending break stays for the interrupted program.  A handler raised
// from the keyboard interrupt writes through DOS at once only to the
// console or NUL: anything else (a file, a printer) may need an interrupt
// of its own to finish, which cannot come while the keyboard's is in
// service, and the PC would stand still.  That line is kept, and written
// when the keyboard interrupt has been acknowledged
// (kit/resident/break/keyboard_tail.h).
//
// The timer interrupt comes through during the tone's wait: the keyboard's
// interrupt in service holds back only the lines below it, and the DOS
// clock must not lose its ticks to a break.
#pragma once
#include <stdint.h>

#include "kit/machine/cpu.h"
#include "kit/machine/direct_calls.h"
#include "kit/resident/break/break_guard.h"
#include "kit/resident/break/dos_busy.h"
#include "kit/resident/break/rtc_date.h"
#include "kit/resident/print/date.h"
#include "kit/resident/print/handler_print.h"
#include "kit/resident/sound/clock.h"
#include "kit/resident/sound/speaker.h"

enum class tone_wait : uint8_t {
    sleep,  // `length` seconds of the DOS time (kit/resident/sound/clock.h sleep)
    delay,  // `length` milliseconds of the timer (kit/resident/sound/clock.h delay)
};

struct date_tone_variant {
    uint16_t hz;
    tone_wait wait;
    uint16_t length;
    bool date_first;  // the date line before the tone, else after it
    // The break goes on: the line leaves DOS's pending break for the
    // interrupted program (kit/resident/break/break_guard.h).
    bool break_goes_on;
    // Raised from the keyboard interrupt (INT 1Bh), not by DOS (INT 23h).
    bool in_keyboard_interrupt;
};

// The break handler on INT 1Bh of the resident break watcher (int23h).
inline constexpr date_tone_variant brkwatch_date_tone{1600, tone_wait::sleep, 1, false, false, true};
// The break handler on INT 1Bh of the resident break bell (int1Bh).
inline constexpr date_tone_variant brkbell_date_tone{1700, tone_wait::delay, 100, false, true, true};
// The Ctrl-C handler on INT 23h of the register snapshot (int23h).
inline constexpr date_tone_variant regsnap_date_tone{1600, tone_wait::sleep, 1, true, false, false};

// The format of the date line: day, month, year.
extern const char date_format[];  // "%.2d.%.2d.%.4d\n"

// The date line: the date from DOS, or with DOS busy from the clock, where
// a date the clock cannot give leaves the line out.  Through DOS on standard
// output, through the BIOS to the screen (with DOS busy, and for a break
// that goes on when standard output is the console), or kept for the end of
// the keyboard interrupt (see above).  `a` receives the date; `fmt` is
// printed with its day, month and year (widened to int).  Part of
// date_and_tone, its one caller in a program.
template <const date_tone_variant &v>
__attribute__((always_inline)) inline void date_line(bool busy, date *a, const char *fmt) {
    line_way way = line_way::screen;
    if (!busy) {
        getdate(a);
        way = line_way::dos;
        if constexpr (v.in_keyboard_interrupt) {
            // Straight through DOS only to the console and NUL.
            const uint16_t out = stdout_device();
            if (!(out & stdout_device_bit) || !(out & (stdout_console_bit | stdout_null_bit))) way = line_way::kept;
            else if (v.break_goes_on && (out & stdout_console_bit)) way = line_way::screen;
        }
    } else {
        // The real-time clock's date (INT 1Ah function 04h).  A BIOS without
        // the function leaves CX and DX zero, and so does a clock that cannot
        // be read: no month 0.
        if (!decode_rtc_date(direct_rtc_date_bcd(), *a)) return;
    }
    way_printf(way, fmt, (int)a->da_day, (int)a->da_mon, (int)a->da_year);
}

// The tone and the date line of the variant `v`, in its order; the variant
// is fixed when the handler is compiled, so only what it uses is linked.
// The speaker is silent when it returns, and interrupts are disabled again.
// A handler that passes the break on keeps the break flag out of DOS's
// sight while it calls DOS (kit/resident/break/break_guard.h).
template <const date_tone_variant &v>
__attribute__((always_inline)) inline void date_and_tone(struct date *a, const char *fmt) {
    const bool busy = dos_guard_on_unless_busy();
    uint8_t kept_flag = 0;
    if constexpr (v.break_goes_on) {
        if (!busy) kept_flag = hide_break_flag();
    }
    if constexpr (v.date_first) date_line<v>(busy, a, fmt);
    static_assert(v.hz > highest_ignored_hz, "a tone sound() would play");
    sound_divisor(tone_divisor(v.hz));
    // With DOS busy a wait on the DOS time would not end: the same length is
    // measured with the timer.
    sti();
    if constexpr (v.wait == tone_wait::delay) delay(v.length);
    else if (!busy) sleep(v.length);
    else delay(v.length * 1000u);
    cli();
    nosound();
    if constexpr (!v.date_first) date_line<v>(busy, a, fmt);
    if constexpr (v.break_goes_on) {
        if (!busy) show_break_flag(kept_flag);
    }
    dos_guard_off(busy);
}
