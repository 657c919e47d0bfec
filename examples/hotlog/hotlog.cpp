// HOTLOG: Ctrl-Alt-L appends one line to HOTLOG.TXT on the current drive:
// the date and the time, then the text of the screen row the cursor is on,
// its trailing blanks left out, and CR LF.  The key itself reaches no
// program.  A second start finds the resident copy through INT 2Dh and
// offers to unload it ("u"); the unload says how many lines it wrote.
// Its main is the kit's installer; the hot key and the DOS work are the
// kit's pop-up part (kit/resident/popup/popup.h).
#include "kit/machine/direct_calls.h"
#include "kit/machine/farmem.h"
#include "kit/resident/break/break_guard.h"
#include "kit/resident/entry/private_stack.h"
#include "kit/resident/popup/popup.h"
#include "kit/resident/print/handler_print.h"
#include "kit/resident/print/handles.h"
#include "kit/transient/install/installer.h"
#include "kit/transient/popup/popup_install.h"
#include "kit/transient/start/memory.h"

KIT_MEMORY(0, 1024);

// The work's DOS calls and the unload's line, with the interrupts a real
// DOS lets in meanwhile (a tick, a key, a disk's) and the more hooks kept
// at the unload: 174 bytes at the deepest on the bench (the figures
// target), with a margin for a real BIOS that saves its registers here.
KIT_PRIVATE_STACK(512);

extern const installer_messages hotlog_messages;  // messages.cpp
extern const char hotlog_no_intercept[];

extern "C" {
uint32_t myaddr15;       // far address of hotkey15h_hdr
uint16_t lines_written;  // since installation
}

namespace {

constexpr uint8_t scan_l = 0x26;
const char log_name[] = "HOTLOG.TXT";

// "YYYY-MM-DD HH:MM:SS ", up to 80 characters of the row, CR LF.
char line[20 + 80 + 2];

char *two_digits(char *p, unsigned v) {
    *p++ = (char)('0' + v / 10 % 10);
    *p++ = (char)('0' + v % 10);
    return p;
}

// The BIOS data area's view of the screen.
uint8_t bios_byte(uint16_t at) { return far_read<uint8_t>(make_far(0x40, at)); }
uint16_t bios_word(uint16_t at) { return far_read<uint16_t>(make_far(0x40, at)); }

// The row the cursor is on, on the active page, read from the text screen
// itself; nothing in a graphics mode.  Trailing blanks are left out.
char *screen_row(char *p) {
    const uint8_t mode = bios_byte(0x49);
    if (mode > 3 && mode != 7) return p;
    const uint8_t page = bios_byte(0x62);
    const uint8_t row = bios_byte((uint16_t)(0x51 + 2 * page));
    uint16_t columns = bios_word(0x4A);
    const uint16_t width = columns > 80 ? 80 : columns;
    const farptr cells = make_far(mode == 7 ? 0xB000 : 0xB800, (uint16_t)(bios_word(0x4E) + row * columns * 2));
    char *end = p;
    for (uint16_t k = 0; k < width; ++k) {
        char c = (char)far_read<uint8_t>(far_add(cells, (uint16_t)(2 * k)));
        if (c == 0) c = ' ';
        *p++ = c;
        if (c != ' ') end = p;
    }
    return end;
}

// DOS function 3Dh (AL = 01h, write only) or, for a file not there yet,
// 3Ch: the handle, or -1.
int open_log() {
    direct::registers16 r{0x3D01, 0, 0, (uint16_t)(uintptr_t)log_name};
    if (!direct::call<0x21>(r)) return r.a;
    if (r.a != 2) return -1;  // only "file not found" makes a new one
    r = direct::registers16{0x3C00, 0, 0, (uint16_t)(uintptr_t)log_name};
    return direct::call<0x21>(r) ? -1 : r.a;
}

// Appends the n bytes of `line`; false when any call fails (a critical
// error among them, which the kit's INT 24h fails).
bool append(uint16_t n) {
    const int handle = open_log();
    if (handle < 0) return false;
    direct::registers16 seek{0x4202, (uint16_t)handle, 0, 0};  // to the end
    bool ok = !direct::call<0x21>(seek) && dos_write((uint16_t)handle, line, n) == n;
    return dos_close((uint16_t)handle) && ok;
}

void hotlog_work() {
    uint32_t a = 0x2A00, c, d;
    asm volatile("pushl %%ebp\n\tint $0x21\n\tpopl %%ebp" : "+a"(a), "=c"(c), "=d"(d) : : "ebx", "esi", "edi", "cc", "memory");
    char *p = line;
    const unsigned year = (uint16_t)c;
    p = two_digits(p, year / 100);
    p = two_digits(p, year);
    *p++ = '-';
    p = two_digits(p, (uint8_t)(d >> 8));
    *p++ = '-';
    p = two_digits(p, (uint8_t)d);
    *p++ = ' ';
    a = 0x2C00;
    asm volatile("pushl %%ebp\n\tint $0x21\n\tpopl %%ebp" : "+a"(a), "=c"(c), "=d"(d) : : "ebx", "esi", "edi", "cc", "memory");
    p = two_digits(p, (uint8_t)(c >> 8));
    *p++ = ':';
    p = two_digits(p, (uint8_t)c);
    *p++ = ':';
    p = two_digits(p, (uint8_t)(d >> 8));
    *p++ = ' ';
    p = screen_row(p);
    *p++ = '\r';
    *p++ = '\n';
    // A line that did not reach the file (its drive not ready, the disk
    // full) is not counted: the unload's count is the lines the file got.
    if (append((uint16_t)(p - line))) ++lines_written;
}

// The last word at unload, from the multiplex handler on the private stack:
// the second start raised INT 2Dh from its main code, so DOS is free.
void say_how_many() {
    dos_guard guard(true);
    handler_printf("HOTLOG wrote %u lines\n", lines_written);
}

}  // namespace

const popup_program this_popup = {scan_l, hot_ctrl | hot_alt, hotlog_work};

void program_on_install() { popup_on_install(hotlog_no_intercept); }

const installer_messages &program_messages = hotlog_messages;

const resident_program this_program = {
    .signature = "HOTLOG",
    .unload_key = 'u',
    .second_vector = 0x15,
    .second_hdr = &hotkey15h_hdr,
    .second_addr = &myaddr15,
    .second_entry = hotkey15h,
    .timer = timer_hook::none,
    .prev8 = nullptr,
    .timer_entry = nullptr,
    .on_unload = say_how_many,
};
