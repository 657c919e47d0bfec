#include "kit/date_tone.h"
#include "kit/break_guard.h"
#include "kit/clock.h"
#include "kit/dos.h"
#include "kit/dos_busy.h"
#include "kit/format.h"
#include "kit/regs.h"
#include "kit/speaker.h"

const char date_format[] = "%.2d.%.2d.%.4d\n";

namespace {

// The line is gathered in a buffer on the handler's stack and goes out in
// one piece, "\n" as CR LF: one DOS write, or the characters one by one
// through the BIOS.
struct line_sink {
    format_sink base;
    void (*out)(const char *text, uint16_t length);
    char text[40];
    uint16_t length;

    void put(char c) {
        if (length == sizeof text) flush();
        text[length++] = c;
    }
    void flush() {
        if (length) out(text, length);
        length = 0;
    }
};

void gather(format_sink &self, const char *text, uint16_t length) {
    line_sink &line = reinterpret_cast<line_sink &>(self);
    for (uint16_t i = 0; i < length; ++i) {
        if (text[i] == '\n') line.put('\r');
        line.put(text[i]);
    }
}

void print_line(void (*out)(const char *, uint16_t), const char *fmt, ...) {
    line_sink line{{gather}, out, {}, 0};
    va_list args;
    va_start(args, fmt);
    format(line.base, fmt, args);
    va_end(args);
    line.flush();
}

// DOS function 40h on handle 1 of whatever process is current.
void to_dos(const char *text, uint16_t length) {
    regs r = regs_for_call();
    r.ah = 0x40;
    r.bx = 1;
    r.cx = length;
    r.dx = (uint16_t)(uintptr_t)text;
    dos_call(r);
}

// BIOS teletype (INT 10h function 0Eh) at the cursor of page 0.
void to_screen(const char *text, uint16_t length) {
    for (uint16_t i = 0; i < length; ++i) {
        regs r = regs_for_call();
        r.ah = 0x0E;
        r.al = (uint8_t)text[i];
        bios_video(r);
    }
}

// The DOS date (function 2Ah).
void dos_getdate(date *a) {
    regs r = regs_for_call();
    r.ah = 0x2A;
    dos_call(r);
    a->da_year = (int16_t)r.cx;
    a->da_day = (int8_t)r.dl;
    a->da_mon = (int8_t)r.dh;
}

// The real-time clock's date (INT 1Ah function 04h); false when the clock
// cannot be read.
bool bios_getdate(date *a) {
    regs r = regs_for_call();
    r.ah = 0x04;
    intcall_1A(&r);
    // A BIOS without the function leaves CX and DX zero: no month 0.
    rtc_date d{};
    if (r.carry() || !decode_rtc_date(r.cx, r.dx, d)) return false;
    a->da_year = d.year;
    a->da_day = d.day;
    a->da_mon = d.month;
    return true;
}

void date_line_through_dos(date *a, const char *fmt) {
    dos_getdate(a);
    print_line(to_dos, fmt, (int)a->da_day, (int)a->da_mon, (int)a->da_year);
}

// With DOS busy: a date the clock cannot give leaves the line out.
void date_line_through_bios(date *a, const char *fmt) {
    if (bios_getdate(a)) print_line(to_screen, fmt, (int)a->da_day, (int)a->da_mon, (int)a->da_year);
}

void tone(const date_tone_variant &v, bool dos_free) {
    sound(v.hz);
    if (v.wait == tone_wait::delay) delay(v.length);
    else if (dos_free) sleep(v.length);
    else delay(v.length * 1000u);  // the same length, measured with the timer
    nosound();
}

}  // namespace

void date_and_tone(const date_tone_variant &v, date *a, const char *fmt) {
    if (dos_busy()) {
        if (v.date_first) date_line_through_bios(a, fmt);
        tone(v, false);
        if (!v.date_first) date_line_through_bios(a, fmt);
        return;
    }
    dos_guard guard;
    if (v.date_first) date_line_through_dos(a, fmt);
    tone(v, true);
    if (!v.date_first) date_line_through_dos(a, fmt);
}
