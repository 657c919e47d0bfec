#include "kit/resident/break/date_tone.h"
#include "kit/resident/print/date.h"
#include "kit/resident/print/handler_print.h"
#include "kit/machine/direct_calls.h"

const char date_format[] = "%.2d.%.2d.%.4d\n";

namespace {

// The real-time clock's date (INT 1Ah function 04h); false when the clock
// cannot be read.  Apart: only a break while DOS is busy runs it.  A BIOS
// without the function leaves CX and DX zero: no month 0.
__attribute__((always_inline)) inline bool rtc_getdate(date *a) {
    uint16_t cx, dx;
    return direct_rtc_date(cx, dx) && decode_rtc_date(cx, dx, *a);
}

}  // namespace

template <bool break_goes_on>
void date_line(bool busy, date *a, const char *fmt) {
    if (!busy) getdate(a);
    else if (!rtc_getdate(a)) return;
    const bool through_bios = busy || (break_goes_on && stdout_is_console());
    choice_printf(through_bios, fmt, (int)a->da_day, (int)a->da_mon, (int)a->da_year);
}

template void date_line<false>(bool busy, date *a, const char *fmt);
template void date_line<true>(bool busy, date *a, const char *fmt);
