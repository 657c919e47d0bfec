// tickhorn: beeps in the background, 2 seconds of 2000 Hz then 4 seconds of
// silence, from the first timer tick after installation until it is
// unloaded.  A second start finds the resident copy through INT 2Dh and
// offers to unload it.  Its main is the kit's installer (kit/transient/install/installer.cpp).
#include "kit/transient/install/installer.h"
#include "kit/transient/start/memory.h"
#include "kit/resident/entry/private_stack.h"
#include "kit/resident/sound/speaker.h"
#include "kit/resident/sound/tick_beeper.h"

KIT_MEMORY(1024, 512);
// The private stack lies in the PSP, 160 bytes.  The deepest use measured on
// the bench (the figures target) is 52 bytes, a tick's full path (its saved
// registers and the previous handler's own use included); the unload, which
// runs with interrupts disabled, goes no deeper.  The other 108 are
// the margin for what a real machine adds while the tick's full path runs:
// a BIOS timer handler that enables interrupts, and a keyboard interrupt
// taken then (its frame, about 18 bytes of the BIOS's registers, INT 15h's
// key hook) with a break handler's register save (up to 42 bytes) on top.
KIT_PRIVATE_STACK_IN_PSP();

extern "C" {
res_hdr int08h_hdr = RES_HDR_INIT;  // in front of int08h on INT 08h
uint32_t myaddr08;                  // far address of int08h_hdr

void int08h();  // int08h.S: the tick beeper's handler
}

namespace {

// A tone that is sounding when the beeper goes would otherwise sound on.
void silence_if_sounding() {
    if (SoundState) nosound();
}

}  // namespace

const installer_messages &program_messages = english_messages;

const resident_program this_program = {
    .signature = "VYRD",
    .unload_key = 'u',
    .second_vector = 0x08,
    .second_hdr = &int08h_hdr,
    .second_addr = &myaddr08,
    .second_entry = int08h,
    .timer = timer_hook::none,  // INT 08h is the second hook itself
    .prev8 = nullptr,
    .timer_entry = nullptr,
    .on_unload = silence_if_sounding,
};
