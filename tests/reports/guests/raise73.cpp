// RAISE73: a test guest that raises INT 73h the way a program would and
// shows what the handlers wrote on the screen.
//
// It clears the screen, puts the cursor at column 5 of row 1 (so that a
// handler's text that starts a line has to move off it), executes INT 73h,
// and then writes to standard output rows 1 to 6 of the screen (trailing
// blanks dropped, each line ended by CR LF), the cursor's place and "back".
// Run with standard output redirected to a file: its own text stays off the
// screen.
#include "kit/transient/io/console.h"
#include "kit/machine/farmem.h"
#include "kit/transient/start/memory.h"

KIT_MEMORY(0, 2048);

namespace {

constexpr uint16_t text_segment = 0xB800;
constexpr int columns = 80, rows_shown = 6;

void show_row(int row) {
    char line[columns + 1];
    int n = 0;
    for (int col = 0; col < columns; ++col) {
        line[col] = (char)far_read<uint8_t>(make_far(text_segment, (uint16_t)(2 * (row * columns + col))));
        if (line[col] != ' ') n = col + 1;
    }
    line[n] = 0;
    printf("%s\n", line);
}

}  // namespace

extern "C" int main() {
    clrscr();
    gotoxy(5, 1);
    asm volatile("int $0x73" ::: "memory");
    const int x = wherex(), y = wherey();
    for (int row = 0; row < rows_shown; ++row) show_row(row);
    printf("cursor %d,%d\nback\n", x, y);
    return 0;
}
