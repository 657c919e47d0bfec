#include "kit/resident/print/handler_print.h"
#include "kit/resident/print/handles.h"
#include "kit/resident/print/small_format.h"
#include "kit/machine/direct_calls.h"

namespace {

constexpr uint16_t stdout_handle = 1;
constexpr uint8_t tab_width = 8;

void to_dos(const char *text, uint16_t length) { dos_write(stdout_handle, text, length); }

// One loop over the piece.  The BIOS shows a TAB as a glyph, so a TAB goes
// out as spaces, and the loop stays on it until the cursor reaches a tab
// column.
void to_screen(const char *text, uint16_t length) {
    const char *const end = text + length;
    do {
        if (*text == '\t') {
            do direct_teletype(' ');
            while (direct_cursor_column() % tab_width != 0);
        } else {
            direct_teletype(*text);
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
    uint16_t info;
    return direct_dos_device_info(stdout_handle, info) && (info & (device | console_output)) == (device | console_output);
}
