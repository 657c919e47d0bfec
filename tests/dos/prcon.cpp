// printf, clrscr, gotoxy, wherex and wherey on the console.  Standard output
// is the screen, so the program reads back what the screen shows (the colour
// text buffer at B800:0000, two bytes a cell: character, attribute) and the
// cursor, and writes its findings to SCREEN.TXT with its own DOS calls.
#include "kit/transient/io/console.h"
#include "kit/machine/farmem.h"
#include "kit/transient/io/format.h"
#include "kit/transient/start/memory.h"
#include "kit/machine/regs.h"
#include "kit/transient/io/stdout.h"

KIT_MEMORY(0, 2048);

namespace {

constexpr uint16_t text_segment = 0xB800;
constexpr int columns = 80, rows = 25;

uint16_t report_handle;

void to_report(format_sink &, const char *text, uint16_t length) { dos_write(report_handle, text, length); }

void report(const char *fmt, ...) {
    format_sink sink{to_report};
    va_list args;
    va_start(args, fmt);
    format(sink, fmt, args);
    va_end(args);
}

// DOS function 3Ch creates (or truncates) a file: DS:DX = path, CX = 0 for
// no attributes; AX = handle.
bool create_report(const char *path) {
    regs r = regs_for_call();
    r.ah = 0x3C;
    r.cx = 0;
    r.dx = (uint16_t)(uintptr_t)path;
    dos_call(r);
    report_handle = r.ax;
    return !r.carry();
}

void close_report() {
    regs r = regs_for_call();
    r.ah = 0x3E;
    r.bx = report_handle;
    dos_call(r);
}

farptr cell(int column, int row) { return make_far(text_segment, (uint16_t)(2 * (row * columns + column))); }

// One screen row as text, trailing blanks left out.
void report_row(int row) {
    char text[columns];
    int length = 0;
    for (int c = 0; c < columns; ++c) {
        text[c] = (char)far_read<uint8_t>(cell(c, row));
        if (text[c] != ' ') length = c + 1;
    }
    report("row %d: [", row + 1);
    dos_write(report_handle, text, (uint16_t)length);
    report("]\r\n");
}

// Whether every cell of the screen has the attribute of the top left cell.
void report_attributes() {
    const uint8_t first = far_read<uint8_t>(far_add(cell(0, 0), 1));
    int others = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (far_read<uint8_t>(far_add(cell(c, r), 1)) != first) ++others;
    report("attribute %.2X, %d cells differ\r\n", first, others);
}

void report_cursor(const char *when) { report("%s: %d,%d\r\n", when, wherex(), wherey()); }

}  // namespace

extern "C" int main() {
    if (!create_report("SCREEN.TXT")) return 1;
    clrscr();
    report_cursor("after clrscr");
    printf("\r\nHANDLER\t\t");
    report_cursor("after two tabs");
    const int n = printf("%d|%Fp\n", -1, make_far(0x1234, 0x00AB));
    printf("A\tB\n");
    report_cursor("after two lines");
    gotoxy(10, 5);
    printf("X");
    report_cursor("after X at 10,5");
    gotoxy(81, 5);
    gotoxy(0, 3);
    gotoxy(5, 26);
    gotoxy(5, 0);
    report_cursor("after off-screen moves");
    gotoxy(80, 25);
    report_cursor("bottom right");
    for (int r = 0; r < 5; ++r) report_row(r);
    report_attributes();
    report("printf returned %d\r\n", n);
    close_report();
    return 0;
}
