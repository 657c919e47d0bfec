// INT 23h and INT 24h of our own while a break handler calls DOS.
//
// A break handler runs inside the keyboard interrupt, in the middle of
// whatever program the user is running.  When one of its DOS calls meets a
// pending Ctrl-C (a console write checks for one), DOS raises INT 23h right
// there; the handler that the foreground installed, or DOS's own, would end
// that program from inside the keyboard interrupt, with the break handler
// still on its private stack.  A critical error would likewise ask that
// program's INT 24h.  While an armed dos_guard lives, both vectors lead to
// handlers of ours (kit/break_guard.S): the Ctrl-C is consumed and the DOS
// call goes on, a critical error fails the call.  The old vectors are back
// when it goes.  A guard made unarmed (the handler will not call DOS) does
// nothing.
#pragma once
#include "kit/cpu.h"
#include "kit/farmem.h"
#include "kit/vectors.h"

extern "C" {
void guard_int23h();  // IRET: DOS resumes the call it was in
void guard_int24h();  // AL = 03h, IRET: DOS fails the call
}

class dos_guard {
public:
    explicit dos_guard(bool armed) : armed_(armed) {
        if (!armed_) return;
        irq_off off;
        old23_ = read_vector(ctrl_c_vector);
        old24_ = read_vector(critical_error_vector);
        write_vector(ctrl_c_vector, make_far(cs_value(), (uint16_t)(uintptr_t)guard_int23h));
        write_vector(critical_error_vector, make_far(cs_value(), (uint16_t)(uintptr_t)guard_int24h));
    }
    ~dos_guard() {
        if (!armed_) return;
        irq_off off;
        write_vector(ctrl_c_vector, old23_);
        write_vector(critical_error_vector, old24_);
    }
    dos_guard(const dos_guard &) = delete;
    dos_guard &operator=(const dos_guard &) = delete;

private:
    static constexpr uint8_t ctrl_c_vector = 0x23;
    static constexpr uint8_t critical_error_vector = 0x24;
    bool armed_;
    farptr old23_ = 0, old24_ = 0;
};
