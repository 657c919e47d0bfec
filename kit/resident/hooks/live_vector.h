// Whether a handler's address taken at installation still leads into the
// program it led into then.
//
// brkbell and brkwatch keep the timer vector they found at installation
// (prev8) and write it back on every break and at their unload, which drops
// the timer hooks made after them.  When the handler prev8 names belonged
// to a resident program that has been unloaded since, its memory is DOS's
// again and the write would send the next tick into it.  So at installation
// the kit notes what the memory at prev8 was: the memory control block just
// below its segment naming that segment as its owner (a program's own block:
// our programs run with CS = PSP), and whether a hook header starts there.
// Before a write-back both must still hold; an address outside any
// program's block (the BIOS, DOS itself) is always written back.
#pragma once

#include <stdint.h>
#include "kit/machine/farptr.h"

struct vector_witness {
    uint16_t owner;  // the PSP whose own block held the address; 0: not a program's block
    bool header;     // a hook header (its signature) started at the address
};

// What the memory at `p` is now.
vector_witness witness_of(farptr p);

extern "C" {
// True when `p` may be written into a vector: it still lies in the block of
// the program it lay in when `then` was taken, with a hook header there if
// one was there then.
__attribute__((regparm(3))) bool still_live(farptr p, const vector_witness &then);

extern uint32_t prev8;                // the timer vector at installation (the program's own)
extern vector_witness prev8_witness;  // taken by the installer with prev8

// The unload's last word for a program that keeps prev8: the INT 08h slot
// := prev8 in one 32-bit store with interrupts disabled, when still_live.
// When the slot held anything but prev8 and the program's own direct timer
// hook, the write drops timer hooks made after the program, and a beeper
// among them may be in its tone: it would never switch it off again, so the
// speaker is silenced, as the program's break leaves it.  A beeper hooked
// before the program lies behind prev8, keeps running and keeps its tone.
// It runs with interrupts disabled, as the unload does.
void write_back_prev8();
}
