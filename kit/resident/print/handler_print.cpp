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

// The kept text (line_way::kept): the piece as the formatter handed it
// over, in its line buffer.
const char *kept_text;

void to_kept(const char *text, uint16_t length) {
    kept_text = text;
    kept_length = length;
}

}  // namespace

uint16_t kept_length;

void write_kept_text(bool screen) {
    (screen ? to_screen : to_dos)(kept_text, kept_length);
    kept_length = 0;
}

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

int way_printf(line_way way, const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const line_writer write = way == line_way::screen ? to_screen : way == line_way::kept ? to_kept : to_dos;
    const int n = small_format(write, fmt, args);
    va_end(args);
    return n;
}

int handler_print(const char *text) {
    return small_text(to_dos, text);
}

int screen_print(const char *text) {
    return small_text(to_screen, text);
}

uint16_t stdout_device() {
    uint16_t info;
    return direct_dos_device_info(stdout_handle, info) ? info : 0;
}
