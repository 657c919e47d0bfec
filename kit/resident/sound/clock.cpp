#include "kit/resident/sound/clock.h"
#include "kit/machine/cpu.h"
#include "kit/resident/sound/dostime.h"
#include "kit/machine/pit.h"
#include "kit/machine/direct_calls.h"

namespace {

// The count of channel 0 at this moment.  The latch command freezes a copy of
// the count, which the next two reads of port 40h return low byte first.  An
// interrupt handler that latched the channel in between would leave the
// byte order out of step, hence the interrupts off.
uint16_t channel0_count() {
    irq_off guard;
    outb(pit::command_port, pit::latch_channel0);
    const uint8_t low = inb(pit::channel0_port);
    const uint8_t high = inb(pit::channel0_port);
    return (uint16_t)(high << 8 | low);
}

// The steps channel 0's count takes in one timer clock, as a shift: 0 in
// mode 2 (steps of 1), 1 in mode 3 (steps of 2), from the 8254's read-back
// status.  Every machine with an 80386 has an 8254 (the 8253 of the first PCs
// has no read-back).  A status that the wait cannot follow falls back on the
// BIOS's mode 3.  Mode 2 is low/high byte access (bits 5-4 11), mode x10
// (bits 2-1 10) and binary counting (bit 0 clear).
constexpr uint8_t rate_generator_mask = 0x37, rate_generator_status = 0x34;
constexpr bool step_shift_follows_mode(unsigned status = 0) {
    pit::mode m = pit::mode::square_wave;
    pit::mode_from_status((uint8_t)status, m);
    if (((status & rate_generator_mask) != rate_generator_status) != (m == pit::mode::square_wave)) return false;
    return status == 0xFF || step_shift_follows_mode(status + 1);
}
static_assert(step_shift_follows_mode(), "the mask test reads the status as pit::mode_from_status does");

uint8_t channel0_step_shift() {
    uint8_t status;
    {
        irq_off guard;
        outb(pit::command_port, pit::read_back_channel0_status);
        status = inb(pit::channel0_port);
    }
    return (status & rate_generator_mask) != rate_generator_status;
}

// The DOS time (function 2Ch) as far as sleep_watch reads it: the second
// (DH) and the hundredths (DL), the hour and minute left zero.
inline dos_time dos_time_now() {
    const uint16_t dx = direct_dos_time_dx();
    return dos_time{0, 0, (uint8_t)dx, (uint8_t)(dx >> 8)};
}

// The one wait that runs at a time in a program (a handler's on its private
// stack, of which only one activation is ever there, or the main code's), in
// statics: addressed without a register, and no record on the stack.
uint16_t last_count;        // channel 0's last reading
uint32_t steps_to_go;       // the steps of channel 0 still to wait
sleep_watch dos_watch{dos_time{}, 0};  // sleep()'s rule, when the wait follows it

// Reads channel 0 again; false once more steps than there were to go have
// passed (one step is under a microsecond).  The reload value cannot be read
// back: with the BIOS's, 65536, a 16-bit difference of two readings is the
// steps between them.
static_assert(pit::bios_reload == 0, "a 16-bit difference is one pass of 65536 steps");
bool timer_goes_on() {
    const uint16_t now = channel0_count();
    const uint16_t passed = (uint16_t)(last_count - now);
    last_count = now;
    return !__builtin_sub_overflow(steps_to_go, passed, &steps_to_go);
}

// Starts the one timer wait under delay() and sleep()'s bound: until
// channel 0 has counted `clocks` timer clocks (timer_goes_on), followed in
// the channel's own steps so that the readings' differences add up with no
// rounding.  Polling keeps successive readings far closer than one pass
// (27 ms in mode 3).
void timer_start(uint32_t clocks) {
    steps_to_go = clocks << channel0_step_shift();
    last_count = channel0_count();
}

}  // namespace

timer_watch::timer_watch() : shift_(channel0_step_shift()), last_(channel0_count()), steps_(0) {}

uint32_t timer_watch::elapsed_clocks() {
    const uint16_t now = channel0_count();
    steps_ += (uint16_t)(last_ - now);
    last_ = now;
    return steps_ >> shift_;
}

void delay(unsigned ms) {
    timer_start((uint32_t)ms * pit::clocks_per_ms);
    while (timer_goes_on()) {
    }
}

// The timer ends the wait too, should the DOS time say nothing.
void sleep(unsigned seconds) {
    dos_watch = sleep_watch(dos_time_now(), seconds);
    timer_start((uint32_t)(seconds + 1) * pit::clock_hz);
    while (timer_goes_on() && !dos_watch.over(dos_time_now())) {
    }
}
