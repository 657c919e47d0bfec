// regsnap's parts in assembly and their C++ halves.
#pragma once
#include <stdint.h>

extern "C" {
// Clears the screen and, at once after, takes all thirteen registers and
// prints the report with `mem` as its first figure (snapshot.S).
void clear_and_report(uint16_t mem);

// The INT 23h handler (int23h.S): int23h_work on the private stack; entered
// again while that runs, it returns at once.
void int23h();
// The date line, then the tone (int23h_work.cpp).
void int23h_work();
}
