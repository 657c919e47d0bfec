// Every way out of a program puts back what the program changed for its
// own run.
//
// A program ends in many ways: it returns from main or calls exit, it stays
// resident with keep, DOS ends it on a Ctrl-C or Ctrl-Break (the default
// INT 23h), or on "Abort" after a critical error.  Only the first two pass
// through our own code on the way, so the kit does not rely on them: the
// start-up points the terminate address in the program's PSP (offset 0Ah)
// at the routine kit_way_out, which DOS runs after every termination, on the
// parent's stack.  It writes back every vector registered here, newest
// first, silences the speaker if the program sounded it, puts INT 22h back
// and continues at the terminate address DOS gave the program.
//
// The start-up registers INT 00h, 04h, 05h and 06h; a program registers
// each vector it hooks for its own run, before it changes it.
#pragma once
#include <stdint.h>
#include "kit/machine/farptr.h"

// How many vectors the way out can put back.
constexpr uint8_t way_out_capacity = 8;

// Registers vector n, which is to hold `old` again when the program ends.
// False, with nothing registered, when the table is full: the caller must
// then leave the vector alone.
bool restore_at_exit(uint8_t n, farptr old);

// Points the PSP's terminate address at kit_way_out.  Run by the start-up.
void way_out_arm();

// Puts every registered vector back and gives the PSP its own terminate
// address again, at once.  keep() runs it: a program that stays resident
// has not ended, and DOS must not run kit_way_out later in memory it gave
// back.
void way_out_now();

extern "C" {
// The routine at the PSP's terminate address (kit/transient/start/way_out.S).
void kit_way_out();
// Its table: the slot offsets (4 * n) and the values, in the order
// registered.
extern uint8_t way_out_count;
extern uint16_t way_out_slots[way_out_capacity];
extern uint32_t way_out_values[way_out_capacity];
extern uint32_t way_out_terminate;  // the terminate address DOS gave us
}
