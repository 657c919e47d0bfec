// A pop-up program: a hot key that asks for work, and that work done
// through DOS when DOS allows it, with the DOS state switched to the
// resident program's own for its time.
//
// The pieces, each a hook through its own header:
//  - hotkey15h on INT 15h: the BIOS's keyboard interrupt raises INT 15h
//    AH = 4Fh for every scan code, with the carry set; a handler that
//    clears it takes the key out of the stream.  hotkey15h does that for
//    the make code of this_popup's key when the shift state is the one
//    asked for, and counts one request.  Every other key, and every other
//    INT 15h function, goes on untouched.  Nothing is pushed but a few
//    words, nothing compiled runs (hot_key.S).
//  - idle28h on INT 28h: DOS raises it while it waits for a key (the
//    shell at its prompt, a program's key read); InDOS is 1 there, and DOS
//    may be called for any function above 0Ch.
//  - tick08h on INT 08h: after the tick has gone on (the BIOS acknowledges
//    it), with InDOS 0 the interrupted program is outside DOS.
//  - disk13h on INT 13h: counts the disk BIOS calls in progress.
// idle28h and tick08h run the work (popup_work below) only when requests
// are waiting, the private stack is free (the work is not running already),
// no disk BIOS call is in progress, DOS's critical-error flag is clear, its
// InDOS count is 0 (1 at INT 28h), and no hardware interrupt is in service
// at the interrupt controller.  Otherwise the requests wait for the next
// tick or idle call.  A request made while the work runs is counted and
// done by the same run.  (dos_work.S)
//
// A program names the hot key in its resident_program table as its second
// vector (the other three are this part's `more_hooks`, which the
// installer and the unload find by that name), its
// key and work in `this_popup`, calls popup_on_install from its
// program_on_install (kit/transient/popup/popup_install.h), and sizes its
// private stack for the work.
#pragma once

// The offsets of popup_program's fields that hot_key.S reads.
#define POPUP_SCAN 0
#define POPUP_SHIFT 1

#ifndef __ASSEMBLER__
#include <stdint.h>
#include "kit/resident/hooks/res_hdr.h"
#include "kit/resident/hooks/resident_program.h"

// Shift states of a hot key, as in the BIOS's shift byte (0040:0017); either
// Shift key counts as hot_shift.
constexpr uint8_t hot_shift = 0x03, hot_ctrl = 0x04, hot_alt = 0x08;

struct __attribute__((packed)) popup_program {
    uint8_t scan;   // the key's make code (scan code set 1), as INT 15h AH = 4Fh gets it in AL
    uint8_t shift;  // hot_ctrl, hot_alt, hot_shift together: exactly these held, no other
    // The work, once for each request, on the private stack with interrupts
    // enabled, DOS free, our PSP and DTA current and the kit's INT 23h and
    // INT 24h in place (a critical error fails the DOS call it came in).
    // It may call any DOS function above 0Ch; none of 01h-0Ch.
    void (*work)();
};
static_assert(__builtin_offsetof(popup_program, shift) == POPUP_SHIFT, "popup_program layout");

// Each pop-up program defines its own.
extern const popup_program this_popup;

extern "C" {
extern res_hdr hotkey15h_hdr, idle28h_hdr, tick08h_hdr, disk13h_hdr;
void hotkey15h();  // hot_key.S
void idle28h();    // dos_work.S
void tick08h();
void disk13h();

extern uint8_t popup_requests;   // hot keys not yet worked off (at most 255)
extern uint8_t popup_disk_busy;  // disk BIOS calls in progress

// Run by idle28h and tick08h on the private stack, interrupts disabled:
// the work for every request, each between the switch to our DOS state and
// back (dos_work.cpp).
void popup_work();
}

// INT 28h, INT 13h and INT 08h: this part's `more_hooks`
// (kit/resident/hooks/resident_program.h).
constexpr uint8_t popup_more_count = 3;
#endif  // __ASSEMBLER__
