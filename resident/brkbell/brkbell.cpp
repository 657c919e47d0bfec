// brkbell: a short beep and the date on every Ctrl-Break, after which the
// break goes on to the handler that had INT 1Bh before.  A second start
// finds the resident copy through INT 2Dh and offers to unload it ("y").
// Its main is the kit's installer (kit/transient/install/installer.cpp), with the Russian
// messages (messages.cpp).
#include "kit/resident/entry/chain.h"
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
// at the prompt and one while DOS is busy, whose lines go through the BIOS's
// teletype, and the unload; the ticks and keys those let in included).  The
// 150 bytes more are for what the bench does not show: its BIOS and DOS run
// their services on the host, while a real BIOS saves its registers on this
// stack for the teletype and the clock (some 20 to 40 bytes), the earlier
// INT 1Bh handler runs here too, and a timer tick that a DOS call lets in
// pushes its frame, the BIOS handler's registers (some 30 bytes) and those
// of whatever hooks INT 1Ch.
KIT_PRIVATE_STACK_FROM_PSP(300);

extern const installer_messages russian_messages;

extern "C" {
res_hdr int1Bh_hdr = RES_HDR_INIT;  // in front of int1Bh on INT 1Bh
uint32_t myaddr1B;                  // far address of int1Bh_hdr
uint32_t prev8;                     // the INT 08h vector at installation
date a;                             // the date line's record
const char *fmt = date_format;

void int1Bh();  // int1Bh.S

// The work of int1Bh, on the private stack.
void int1Bh_work() {
    // The timer vector as it was at installation: segment word first, then
    // offset.  Interrupts are disabled, so no tick sees it half written.
    // Not when the program it led into has been unloaded since
    // (kit/resident/hooks/live_vector.h).
    if (still_live(prev8, prev8_witness)) {
        fixed::fs_at<0>();
        fixed::set_word<fixed::slot(timer_vector) + 2>(far_seg(prev8));
        fixed::set_word<fixed::slot(timer_vector)>(far_off(prev8));
    }
    date_and_tone<brkbell_date_tone>(&a, fmt);
    call_handler((farptr)int1Bh_hdr.prev);
}
}

void program_on_install() { learn_dos_busy_flags(); }

const installer_messages &program_messages = russian_messages;

const resident_program this_program = {
    .signature = "VYRD",
    .unload_key = 'y',
    .second_vector = 0x1B,
    .second_hdr = &int1Bh_hdr,
    .second_addr = &myaddr1B,
    .second_entry = int1Bh,
    .timer = timer_hook::capture,  // never hooked; written back on every break and at unload
    .prev8 = &prev8,
    .timer_entry = nullptr,
    .on_unload = write_back_prev8,
    .third_vector = 0x09,  // the keyboard tail: a date line kept for a file
    .third_hdr = &int09h_hdr,
    .third_entry = int09h,
};
