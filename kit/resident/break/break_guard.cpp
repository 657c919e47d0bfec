#include "kit/resident/break/break_guard.h"

namespace {

constexpr uint8_t critical_error_vector = 0x24;
static_assert(critical_error_vector == ctrl_c_vector + 1, "the two slots lie side by side");

// The vectors the guard stands in for, INT 23h first: one handler activation
// at a time arms it, so they need no room on the stack.
farptr old_vectors[2];

}  // namespace

void dos_guard::arm() {
    irq_off off;
    const farptr ours = make_far(cs_value(), 0);
    old_vectors[0] = read_vector(ctrl_c_vector);
    old_vectors[1] = read_vector(critical_error_vector);
    write_vector(ctrl_c_vector, ours | (uint16_t)(uintptr_t)guard_int23h);
    write_vector(critical_error_vector, ours | (uint16_t)(uintptr_t)guard_int24h);
}

void dos_guard::disarm() {
    irq_off off;
    write_vector(ctrl_c_vector, old_vectors[0]);
    write_vector(critical_error_vector, old_vectors[1]);
}
