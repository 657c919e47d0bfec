// The end of the keyboard interrupt, where a break handler's kept text is
// written.
//
// A break handler on INT 1Bh runs inside the BIOS keyboard interrupt, with
// IRQ 1 in service at the interrupt controller until the BIOS acknowledges
// it after the INT 1Bh chain has returned.  Meanwhile no interrupt of a
// lower line can come: not the diskette's (IRQ 6), not the hard disk's
// (IRQ 14, through the cascade on IRQ 2).  A DOS write to a file started
// there waits for a disk interrupt that cannot come: the PC stands until
// the disk's time-out, and the file system is left half written.  So the
// handler keeps such a line (line_way::kept, kit/resident/print/handler_print.h), and
// `int09h`, a hook in front of the keyboard interrupt, writes it once the
// BIOS's own INT 09h handler has returned: the controller has been
// acknowledged, and the same program is current with DOS as free as it was
// at the break.
//
// int09h (keyboard_tail.S) passes every keyboard interrupt on first, as an
// interrupt call, on the interrupted stack (6 bytes: the flags and the far
// return address, as the BIOS itself pushes on that stack).  When text is
// kept and the private stack is free, it moves there and runs
// keyboard_tail_work; otherwise it returns at once.  A program that keeps
// text names the hook in its table (resident_program's third hook:
// vector 09h, &int09h_hdr, int09h).
#pragma once
#include "kit/resident/hooks/res_hdr.h"

extern "C" {
extern res_hdr int09h_hdr;  // in front of int09h on INT 09h
void int09h();              // keyboard_tail.S

// On the private stack, after the keyboard interrupt has been
// acknowledged: the kept text through DOS, with interrupts enabled (a
// disk's interrupt can now come), under the guard and with the break flag
// out of DOS's sight (kit/resident/break/break_guard.h).  The text was kept in this
// same keyboard interrupt, with DOS free, and is written before the
// interrupt returns, so nothing formats over it meanwhile; should DOS be
// busy all the same, it goes to the screen through the BIOS.
void keyboard_tail_work();
}
