// brkwatch: a tone and the date on every Ctrl-Break, and its hooks kept first
// in the INT 2Dh and INT 1Bh chains on every timer tick until the first
// break.  A second start finds the resident copy through INT 2Dh and offers
// to unload it ("u").  Its main is the kit's installer (kit/transient/install/installer.cpp).
#include "kit/resident/break/break_guard.h"
#include "kit/resident/break/date_tone.h"
#include "kit/resident/break/fixed_places.h"
#include "kit/resident/break/keyboard_tail.h"
#include "kit/transient/start/dos.h"
#include "kit/resident/break/dos_busy.h"
#include "kit/transient/install/installer.h"
#include "kit/resident/hooks/live_vector.h"
#include "kit/transient/start/memory.h"
#include "kit/resident/entry/private_stack.h"
#include "kit/machine/vectors.h"

KIT_MEMORY(1024, 512);
// The deepest use measured on the bench is 150 bytes (the figures target: a break
// through DOS, one while DOS is busy, whose line goes through the BIOS's
// teletype, and the unload; the ticks and keys those let in included).  The
// 150 bytes more are for what the bench does not show: its BIOS and DOS run
// their services on the host, while a real BIOS saves its registers on this
// stack for the teletype and the clock (some 20 to 40 bytes), and a timer
// tick that the DOS time's polling lets in pushes its frame, the BIOS
// handler's registers (some 30 bytes) and those of whatever hooks INT 1Ch.
KIT_PRIVATE_STACK_FROM_PSP(300);

extern "C" {
res_hdr int23h_hdr = RES_HDR_INIT;  // in front of int23h on INT 1Bh
uint32_t myaddr23;                  // far address of int23h_hdr
uint32_t prev8;                     // the INT 08h vector at installation: int8h's next handler
date a;                             // the date line's record
const char *fmt = date_format;

void int23h();      // int23h.S
void int8h();       // int8h.S
void int8h_pass();  // int8h.S: the way on to prev8 and nothing else
extern uint16_t int8h_way;

// The work of int23h, on the private stack.  The break goes no further: the
// break flag, which a real DOS kernel takes as its pending break, is cleared
// and the word the BIOS left for it comes off the key buffer at once; the
// pending break that DOSBox-X's DOS holds of its own is taken by the date
// line's write at the console, under the guard
// (kit/resident/break/break_guard.h).  int8h only passes the tick on from now on,
// whoever puts it back into the INT 08h vector, so nothing rewrites the
// INT 2Dh and INT 1Bh slots any more.  The write of prev8 takes int8h off
// the timer (one 32-bit store; interrupts are disabled from the entry), but
// not when the program prev8 led into has been unloaded since
// (kit/resident/hooks/live_vector.h).
void int23h_work() {
    take_break();
    int8h_way = (uint16_t)(uintptr_t)int8h_pass;
    if (still_live(prev8, prev8_witness)) {
        fixed::fs_at<0>();
        fixed::set_dword<fixed::slot(timer_vector)>(prev8);
    }
    date_and_tone<brkwatch_date_tone>(&a, fmt);
}
}

void program_on_install() { learn_dos_busy_flags(); }

const installer_messages &program_messages = english_messages;

const resident_program this_program = {
    .signature = "QUENTAXORESIDENT",
    .unload_key = 'u',
    .second_vector = 0x1B,
    .second_hdr = &int23h_hdr,
    .second_addr = &myaddr23,
    .second_entry = int23h,
    .timer = timer_hook::direct,  // int8h, straight in the vector
    .prev8 = &prev8,
    .timer_entry = int8h,
    .on_unload = write_back_prev8,
    .third_vector = 0x09,  // the keyboard tail: a date line kept for a file
    .third_hdr = &int09h_hdr,
    .third_entry = int09h,
};
