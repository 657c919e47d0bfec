// The text screen through the BIOS (INT 10h), page 0: clearing it, and the
// cursor.  Columns and rows are counted from 1, column 1 row 1 being the top
// left corner.  BIOS calls only, so a handler may use them too (irqtone's
// places its texts with them).
#pragma once
#include <stdint.h>

// Blanks the whole screen in the attribute that was under the cursor when
// the program started, with the blink bit cleared, and puts the cursor at
// column 1, row 1.  C linkage: regsnap's assembly calls it by this name.
extern "C" void clrscr();

// The cursor's column and row.
int16_t wherex();
int16_t wherey();

// Moves the cursor to column x, row y; a place off the screen is ignored.
void gotoxy(int16_t x, int16_t y);
