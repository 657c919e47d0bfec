#include "kit/resident/break/break_guard.h"

extern "C" {
farptr guard_old23, guard_old24;
}

void dos_guard_on() {
    // The handlers' offsets as they are: a program's code lies below 64 KiB.
    const farptr ours = make_far(cs_value(), 0);
    fixed::fs_at<0>();
    guard_old23 = fixed::exchange_dword<fixed::slot(ctrl_c_vector)>(ours | (uintptr_t)guard_int23h);
    guard_old24 = fixed::exchange_dword<fixed::slot(critical_error_vector)>(ours | (uintptr_t)guard_int24h);
}

bool dos_guard_on_unless_busy() {
    const bool busy = dos_busy();
    if (!busy) dos_guard_on();
    return busy;
}

void dos_guard_off(bool busy) {
    if (busy) return;
    fixed::fs_at<0>();
    fixed::set_dword<fixed::slot(ctrl_c_vector)>(guard_old23);
    fixed::set_dword<fixed::slot(critical_error_vector)>(guard_old24);
}
