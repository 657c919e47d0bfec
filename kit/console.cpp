#include "kit/console.h"
#include "kit/farmem.h"
#include "kit/regs.h"

namespace {

// BIOS data area: the number of text columns (a word at 0040:004A) and, on
// EGA and later adapters, the number of rows less one (a byte at 0040:0084).
// Older adapters leave the row byte 0; their screen has 25 rows.
constexpr farptr bios_columns = make_far(0x0040, 0x004A);
constexpr farptr bios_last_row = make_far(0x0040, 0x0084);

struct screen_size {
    uint16_t columns;
    uint16_t rows;
};

__attribute__((always_inline)) inline screen_size screen() {
    uint16_t columns = far_read<uint16_t>(bios_columns);
    uint8_t last_row = far_read<uint8_t>(bios_last_row);
    return {columns ? columns : (uint16_t)80, (uint16_t)(last_row ? last_row + 1 : 25)};
}

// Bit 7 of a text attribute makes the character blink (or, on adapters set
// up for it, selects a bright background).
constexpr uint8_t blink_bit = 0x80;
constexpr uint8_t page0 = 0;

uint8_t clear_attribute = 0x07;  // light grey on black until start-up reads it

// INT 10h function 08h gives the character (AL) and attribute (AH) at the
// cursor.  Runs at start-up, before the program has written anything.
__attribute__((constructor)) void remember_startup_attribute() {
    regs r = regs_for_call();
    r.ah = 0x08;
    r.bh = page0;
    bios_video(r);
    clear_attribute = r.ah & ~blink_bit;
}

// The cursor calls run in handlers too (irqtone's), so they go to the BIOS
// with exact registers and no register record: AH the function, BH the
// page, DX row (high) and column (low), both from 0.  Function 03h also sets
// CX (the cursor's shape), and some BIOSes clear AX there; every other
// register is kept by both functions.
uint16_t cursor_call(uint16_t function, uint16_t place) {
    asm volatile("int $0x10" : "+d"(place), "+a"(function) : "b"((uint16_t)(page0 << 8)) : "cx", "cc");
    return place;
}

constexpr uint16_t read_cursor_function = 0x0300;
constexpr uint16_t set_cursor_function = 0x0200;

// INT 10h function 03h: row (high byte) and column (low byte), both from 0.
__attribute__((noinline)) uint16_t read_cursor() { return cursor_call(read_cursor_function, 0); }

// INT 10h function 02h, row and column from 0.
void set_cursor(uint8_t column, uint8_t row) {
    cursor_call(set_cursor_function, (uint16_t)(row << 8 | column));
}

}  // namespace

void clrscr() {
    const screen_size size = screen();
    // INT 10h function 06h scrolls a window up by AL lines, AL = 0 blanking
    // it all; CH,CL and DH,DL are its top left and bottom right corners.
    regs r = regs_for_call();
    r.ah = 0x06;
    r.al = 0;
    r.bh = clear_attribute;
    r.cx = 0;
    r.dh = (uint8_t)(size.rows - 1);
    r.dl = (uint8_t)(size.columns - 1);
    bios_video(r);
    set_cursor(0, 0);
}

int wherex() { return (uint8_t)read_cursor() + 1; }
int wherey() { return (read_cursor() >> 8) + 1; }

void gotoxy(int x, int y) {
    const screen_size size = screen();
    // Below 1 wraps round to a large unsigned value: off the screen as well.
    if ((unsigned)(x - 1) >= size.columns || (unsigned)(y - 1) >= size.rows) return;
    set_cursor((uint8_t)(x - 1), (uint8_t)(y - 1));
}
