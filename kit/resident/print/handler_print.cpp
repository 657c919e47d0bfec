#include "kit/resident/print/handler_print.h"
#include "kit/resident/print/handles.h"
#include "kit/resident/print/small_format.h"
#include "kit/machine/direct_calls.h"

namespace {

constexpr uint16_t stdout_handle = 1;
constexpr uint8_t tab_width = 8;

void to_dos(const char *text, uint16_t length) { dos_write(stdout_handle, text, length); }

// BIOS INT 10h on page 0 (BH 0) with only the registers each function
// reads loaded: function 0Eh writes the character in AL at the cursor, which
// moves on; function 03h gives the cursor's column in DL.  As the direct
// calls do, BP is kept across the call and the other registers may come back
// changed.
void teletype(char c) {
    uint16_t a = (uint16_t)(0x0E00u | (uint8_t)c), b = 0;
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(a), "+b"(b) : : "ecx", "edx", "esi", "edi", "cc", "memory");
}

uint8_t cursor_column() {
    uint16_t a = 0x0300, b = 0, d;
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(a), "+b"(b), "=d"(d) : : "ecx", "esi", "edi", "cc", "memory");
    return (uint8_t)d;
}

// One loop over the piece.  The BIOS shows a TAB as a glyph, so a TAB goes
// out as spaces, and the loop stays on it until the cursor reaches a tab
// column.
void to_screen(const char *text, uint16_t length) {
    const char *const end = text + length;
    do {
        if (*text == '\t') {
            do teletype(' ');
            while (cursor_column() % tab_width != 0);
        } else {
            teletype(*text);
        }
    } while (++text != end);
}

}  // namespace

int handler_printf(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const int n = small_format(to_dos, fmt, args);
    va_end(args);
    return n;
}

int screen_printf(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const int n = small_format(to_screen, fmt, args);
    va_end(args);
    return n;
}

int choice_printf(bool screen, const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const int n = small_format(screen ? to_screen : to_dos, fmt, args);
    va_end(args);
    return n;
}

int handler_print(const char *text) {
    return small_text(to_dos, text);
}

int screen_print(const char *text) {
    return small_text(to_screen, text);
}

bool stdout_is_console() {
    constexpr uint16_t device = 0x80, console_output = 0x02;
    direct::registers16 r{0x4400, stdout_handle, 0, 0};
    return !direct::call<0x21>(r) && (r.d & (device | console_output)) == (device | console_output);
}
