#include "kit/resident/print/screen.h"
#include "kit/machine/regs.h"

namespace {

// BIOS data area, segment 0040h: the number of text columns (a word at
// offset 004Ah) and, on EGA and later adapters, the number of rows less one
// (a byte at offset 0084h).  Older adapters leave the row byte 0; their
// screen has 25 rows.
constexpr uint16_t bios_data = 0x0040;
constexpr uint16_t bios_columns = 0x004A;
constexpr uint16_t bios_last_row = 0x0084;

struct screen_size {
    uint16_t columns;
    uint16_t rows;
};

__attribute__((always_inline)) inline screen_size screen() {
    uint16_t columns;
    uint8_t last_row;
    asm volatile("movw %w2, %%fs\n\tmovw %%fs:%c3, %0\n\tmovb %%fs:%c4, %1"
                 : "=r"(columns), "=q"(last_row)
                 : "r"(bios_data), "i"(bios_columns), "i"(bios_last_row)
                 : "memory");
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

int16_t wherex() { return (int16_t)((uint8_t)read_cursor() + 1); }
int16_t wherey() { return (int16_t)((read_cursor() >> 8) + 1); }

void gotoxy(int16_t x, int16_t y) {
    const screen_size size = screen();
    // Below 1 wraps round to a large unsigned value: off the screen as well.
    if ((uint16_t)(x - 1) >= size.columns || (uint16_t)(y - 1) >= size.rows) return;
    set_cursor((uint8_t)(x - 1), (uint8_t)(y - 1));
}
