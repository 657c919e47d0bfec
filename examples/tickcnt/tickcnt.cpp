// TICKCNT: counts the timer ticks from its installation on and, when it is
// unloaded, says how many it counted.  A second start finds the resident
// copy through INT 2Dh and offers to unload it ("q").  Its main is the
// kit's installer; what its handler and the unload reach stays resident.
#include "kit/resident/break/break_guard.h"
#include "kit/resident/print/handler_print.h"
#include "kit/transient/install/installer.h"
#include "kit/transient/start/memory.h"
#include "kit/resident/entry/private_stack.h"

KIT_MEMORY(0, 1024);
// The deepest use measured on the bench is 134 bytes, at the unload (its
// line through DOS); a tick's work takes 4.  The rest is the margin for the
// interrupts a real DOS lets in while it writes that line.
KIT_PRIVATE_STACK(512);

extern const installer_messages tickcnt_messages;  // messages.cpp

extern "C" {
res_hdr int1Ch_hdr = RES_HDR_INIT;  // in front of int1Ch on INT 1Ch
uint32_t myaddr1C;                  // far address of int1Ch_hdr
uint32_t ticks;                     // counted since installation

void int1Ch();  // int1Ch.S

// The work of int1Ch, on the private stack.
void int1Ch_work() { ++ticks; }
}

namespace {

// The last word at unload, inside the multiplex handler on the private
// stack.  The second start raised INT 2Dh from its main code, so DOS is free
// to be called; INT 23h and INT 24h are ours while it is.
void say_how_many() {
    dos_guard guard(true);
    // The handlers' formatting has no 32-bit directive: the digits are ours.
    char digits[11];
    char *first = digits + sizeof digits - 1;
    *first = 0;
    uint32_t v = ticks;
    do *--first = (char)('0' + v % 10);
    while (v /= 10);
    handler_printf("TICKCNT counted %s ticks\n", first);
}

}  // namespace

const installer_messages &program_messages = tickcnt_messages;

const resident_program this_program = {
    .signature = "TICKCNT",
    .unload_key = 'q',
    .second_vector = 0x1C,
    .second_hdr = &int1Ch_hdr,
    .second_addr = &myaddr1C,
    .second_entry = int1Ch,
    .timer = timer_hook::none,
    .prev8 = nullptr,
    .timer_entry = nullptr,
    .on_unload = say_how_many,
};
