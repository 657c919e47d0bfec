// DOS and PC services: vectors, the PSP, process exit and staying resident,
// memory figures, and (through the headers included here) the date, far
// strings and file handles.
//
// Which of these may run once a program is resident follows the modules:
// kit/date, kit/farstring and kit/handles are safe in a handler; the vector
// calls through DOS, exit and keep, and the memory figures are not, and a
// resident part that called them would take them, and what they call, in.
#pragma once
#include <stdint.h>
#include "kit/resident/print/date.h"
#include "kit/machine/farmem.h"
#include "kit/resident/print/farstring.h"
#include "kit/resident/print/handles.h"
#include "kit/machine/regs.h"

// Segment of this program's PSP, recorded by the start-up code.
extern "C" uint16_t _psp;

// INT n's vector through DOS (functions 35h and 25h).
farptr getvect(uint8_t n);
void setvect(uint8_t n, farptr handler);

// The far address of a function of this program (its code segment is CS).
template <class F> inline farptr code_address(F *fn) { return make_far(cs_value(), (uint16_t)(uintptr_t)fn); }

// Ends the program with the given status after flushing standard output
// (DOS function 4Ch).  The way out puts the vectors back (kit/transient/start/way_out.h).
[[noreturn]] void exit(int status);

// Terminate and stay resident with `paragraphs` kept from the PSP on (DOS
// function 31h), after flushing standard output and putting back every
// vector the program changed for its own run (kit/transient/start/way_out.h).
[[noreturn]] void keep(uint8_t status, uint16_t paragraphs);

// Flushes standard output and closes the five standard handles (DOS
// function 3Eh).  A program about to stay resident calls it: its handlers
// print through whatever program is current when they run, and a redirected
// output file held open by the resident copy would stay open for good,
// losing what is appended later.
void close_standard_handles();

// Conventional memory in KB (INT 12h).
uint16_t biosmemory();

// The largest free block of DOS memory, in paragraphs (function 48h asked
// for FFFFh paragraphs fails and says what it could give; nothing is
// allocated).
inline uint16_t largest_free_block() {
    regs r = regs_for_call();
    r.ah = 0x48;
    r.bx = 0xFFFF;
    dos_call(r);
    return r.bx;
}

// Free near memory: stack pointer less the top of the near heap, less 544,
// floored at 0, rounded down to 16.
uint16_t coreleft();
// Free far memory: bytes from the end of this program's segment (where a
// far heap would begin; nothing is ever allocated from it) to the end of its
// memory block as DOS gave it at load, before the start-up shrank it, less
// 16 when above 16, rounded down to 16.
uint32_t farcoreleft();
// coreleft as a program with far data pointers counts it: the far heap is
// its only heap, so the figure is farcoreleft's.
namespace far_data {
uint32_t coreleft();
}
