// Whether DOS is inside a call right now, for handlers raised by hardware
// interrupts in the middle of anything.
//
// DOS keeps two flag bytes side by side: the critical-error flag and, right
// above it, the InDOS count.  Function 34h gives the address of InDOS; it
// does not change while DOS runs, so it is asked once, at installation, and
// read directly from then on.
#pragma once
#include <stdint.h>
#include "kit/machine/farmem.h"

extern "C" {
// Far address of the critical-error flag, InDOS the byte above it, so that
// one word holds both; 0 until learnt.
extern farptr dos_busy_flags;
}

// Asks DOS (function 34h) where its InDOS flag lies.  Called from main code,
// never from a handler.
void learn_dos_busy_flags();

// True when InDOS or the critical-error flag is set: a call into DOS now
// could corrupt the call DOS is in the middle of.  False before
// learn_dos_busy_flags(), that is for a program that never asks.
// The word is read through FS:BX, loaded from the far address with one LFS
// (offset word, then segment word, as a far address lies in memory).
inline bool dos_busy() {
    if (!dos_busy_flags) return false;
    uint16_t flags, at;
    asm volatile("lfsw %2, %w1\n\tmovw %%fs:(%w1), %0" : "=r"(flags), "=&b"(at) : "m"(dos_busy_flags) : "memory");
    return flags != 0;
}
