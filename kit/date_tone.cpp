#include "kit/date_tone.h"
#include "kit/break_guard.h"
#include "kit/clock.h"
#include "kit/date.h"
#include "kit/dos_busy.h"
#include "kit/handler_print.h"
#include "kit/direct_calls.h"
#include "kit/speaker.h"

const char date_format[] = "%.2d.%.2d.%.4d\n";

namespace {

// The real-time clock's date (INT 1Ah function 04h); false when the clock
// cannot be read.  Apart, so that its register record takes stack room only
// while it runs.
__attribute__((noinline)) bool bios_getdate(date *a) {
    uint16_t cx, dx;
    // A BIOS without the function leaves CX and DX zero: no month 0.
    rtc_date d{};
    if (!direct_rtc_date(cx, dx) || !decode_rtc_date(cx, dx, d)) return false;
    a->da_year = d.year;
    a->da_day = d.day;
    a->da_mon = d.month;
    return true;
}

// The date line: the date from DOS, or with DOS busy from the clock, where
// a date the clock cannot give leaves the line out.  Through DOS on standard
// output, or through the BIOS to the screen: with DOS busy, and for a break
// that goes on when standard output is the console.
void date_line(const date_tone_variant &v, bool busy, date *a, const char *fmt) {
    if (!busy) getdate(a);
    else if (!bios_getdate(a)) return;
    const bool through_bios = busy || (v.break_goes_on && stdout_is_console());
    (through_bios ? screen_printf : handler_printf)(fmt, (int)a->da_day, (int)a->da_mon, (int)a->da_year);
}

// With DOS busy a wait on the DOS time would not end: the same length is
// measured with the timer.
void tone(const date_tone_variant &v, bool busy) {
    sound(v.hz);
    if (v.wait == tone_wait::delay) delay(v.length);
    else if (!busy) sleep(v.length);
    else delay(v.length * 1000u);
    nosound();
}

}  // namespace

void date_and_tone(const date_tone_variant &v, date *a, const char *fmt) {
    const bool busy = dos_busy();
    dos_guard guard(!busy);
    if (v.date_first) date_line(v, busy, a, fmt);
    tone(v, busy);
    if (!v.date_first) date_line(v, busy, a, fmt);
}
