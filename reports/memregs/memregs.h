// memregs's parts in assembly and the data they share with the C++ side.
#pragma once
#include <stdint.h>
#include "kit/machine/farptr.h"

extern "C" {
extern farptr Int08old;  // the INT 08h vector found before the hook

// The register report (registers.S): copies AX, BX, CX, DX, SI, DI, SP and
// BP as its first action and prints them.
void Registers();

// The timer handler (int08new.S): a quiet tick only counts the beeper
// down; a tick that changes the phase passes the tick on to Int08old and
// runs one beeper step, on the private stack.
void Int08new();
}
