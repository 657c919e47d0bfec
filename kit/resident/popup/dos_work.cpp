#include "kit/resident/popup/popup.h"

#include "kit/machine/cpu.h"
#include "kit/resident/break/break_guard.h"
#include "kit/resident/popup/dos_state.h"

extern "C" {
res_hdr hotkey15h_hdr = RES_HDR_INIT;
res_hdr idle28h_hdr = RES_HDR_INIT;
res_hdr tick08h_hdr = RES_HDR_INIT;
res_hdr disk13h_hdr = RES_HDR_INIT;
uint8_t popup_requests;
uint8_t popup_disk_busy;
}

const uint8_t more_hook_count = popup_more_count;
const more_hook more_hooks[popup_more_count] = {
    {0x28, &idle28h_hdr, idle28h},
    {0x13, &disk13h_hdr, disk13h},
    {0x08, &tick08h_hdr, tick08h},
};

namespace {

// One request taken: one instruction, so that a hot key in between is
// neither lost nor counted twice.
inline void take_request() { asm volatile("decb %0" : "+m"(popup_requests) : : "cc"); }

// The interrupted program's DOS state, while ours is current.
struct saved_state {
    dos_state::extended_error error;
    farptr dta;
    uint16_t psp;
    uint8_t break_on;
};

// The extended error first: every later call may change it.  Our PSP makes
// the files the work opens ours (our job file table, our handles), our DTA
// is our PSP's tail (80h-FFh: the command line, read by nobody once
// resident), the break state off and the guard's INT 23h and INT 24h keep
// a Ctrl-C or a critical error of the work from reaching the interrupted
// program's handlers.
void switch_in(saved_state &s) {
    dos_state::get_extended_error(s.error);
    s.psp = dos_state::current_psp();
    const uint16_t ours = cs_value();
    dos_state::set_psp(ours);
    s.dta = dos_state::dta();
    dos_state::set_dta(make_far(ours, 0x80));
    s.break_on = dos_state::break_state();
    dos_state::set_break_state(0);
    dos_guard_on();
}

// Everything back in the reverse order, the extended error and the PSP last.
void switch_out(const saved_state &s) {
    dos_guard_off(false);
    dos_state::set_break_state(s.break_on);
    dos_state::set_dta(s.dta);
    // The list names the interrupted program's PSP, where 0 would stand
    // for the current one: FreeDOS's kernel (2042) takes no process from
    // it (measured: tests/popup/guests/notready.cpp), a DOS that did would
    // get the right one, and 50h then makes sure of it.  Function 50h sets
    // no error.
    dos_state::extended_error e = s.error;
    e.psp = s.psp;
    dos_state::set_extended_error(e);
    dos_state::set_psp(s.psp);
}

}  // namespace

extern "C" void popup_work() {
    // A disk's interrupt must be able to come while the work writes: the
    // tick or idle call that runs it has returned from everything below.
    sti();
    while (popup_requests != 0) {
        take_request();
        saved_state s;
        switch_in(s);
        this_popup.work();
        switch_out(s);
    }
    cli();
}
