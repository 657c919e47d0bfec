#include "kit/handler_print.h"
#include "kit/format.h"
#include "kit/handles.h"
#include "kit/regs.h"

namespace {

constexpr uint16_t stdout_handle = 1;
constexpr uint8_t page0 = 0;
constexpr uint8_t tab_width = 8;

// Writes `length` bytes, each "\n" as CR LF, in runs between line feeds.
template <class Out>
void write_lines(const char *text, uint16_t length, Out out) {
    uint16_t run = 0;
    for (uint16_t i = 0; i < length; ++i) {
        if (text[i] != '\n') continue;
        out(text + run, (uint16_t)(i - run));
        out("\r\n", 2);
        run = (uint16_t)(i + 1);
    }
    out(text + run, (uint16_t)(length - run));
}

void to_dos(format_sink &, const char *text, uint16_t length) {
    write_lines(text, length, [](const char *s, uint16_t n) {
        if (n) dos_write(stdout_handle, s, n);
    });
}

// INT 10h function 0Eh: the character at the cursor, which moves on; CR, LF,
// BS and BEL act as controls.
void teletype(char c) {
    regs r = regs_for_call();
    r.ah = 0x0E;
    r.al = (uint8_t)c;
    r.bh = page0;
    bios_video(r);
}

// INT 10h function 03h: the cursor's column (from 0) in DL.
uint8_t cursor_column() {
    regs r = regs_for_call();
    r.ah = 0x03;
    r.bh = page0;
    bios_video(r);
    return r.dl;
}

void to_screen(format_sink &, const char *text, uint16_t length) {
    write_lines(text, length, [](const char *s, uint16_t n) {
        for (uint16_t i = 0; i < n; ++i) {
            if (s[i] != '\t') {
                teletype(s[i]);
                continue;
            }
            // The BIOS shows a TAB as a glyph: expand it here.
            do teletype(' ');
            while (cursor_column() % tab_width != 0);
        }
    });
}

int print_to(void (*write)(format_sink &, const char *, uint16_t), const char *fmt, va_list args) {
    format_sink sink{write};
    return format(sink, fmt, args);
}

}  // namespace

int handler_printf(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const int n = print_to(to_dos, fmt, args);
    va_end(args);
    return n;
}

int screen_printf(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const int n = print_to(to_screen, fmt, args);
    va_end(args);
    return n;
}

bool stdout_is_console() {
    constexpr uint16_t device = 0x80, console_output = 0x02;
    regs r = regs_for_call();
    r.ax = 0x4400;
    r.bx = stdout_handle;
    dos_call(r);
    return !r.carry() && (r.dx & (device | console_output)) == (device | console_output);
}
