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

// The mode channel 0 runs in, from the 8254's read-back status.  Every machine
// with an 80386 has an 8254 (the 8253 of the first PCs has no read-back).  A
// status that delay() cannot follow falls back on the BIOS's mode 3.
pit::mode channel0_mode() {
    uint8_t status;
    {
        irq_off guard;
        outb(pit::command_port, pit::read_back_channel0_status);
        status = inb(pit::channel0_port);
    }
    pit::mode m = pit::mode::square_wave;
    pit::mode_from_status(status, m);
    return m;
}

dos_time dos_time_now() {
    uint8_t t[4];
    direct_dos_time(t);
    return dos_time{t[0], t[1], t[2], t[3]};
}

constexpr uint32_t clocks_per_second = pit::clock_hz;

}  // namespace

// The reload value cannot be read back; the BIOS's is assumed.
timer_watch::timer_watch() : mode_((uint8_t)channel0_mode()), last_(channel0_count()), clocks_(0) {}

uint32_t timer_watch::elapsed_clocks() {
    const uint16_t now = channel0_count();
    clocks_ += pit::elapsed_clocks(last_, now, (pit::mode)mode_, pit::bios_reload);
    last_ = now;
    return clocks_;
}

void delay(unsigned ms) {
    // Polling keeps successive readings far closer than one pass (27 ms in
    // mode 3).
    timer_watch watch;
    const uint32_t clocks = (uint32_t)ms * pit::clocks_per_ms;
    while (watch.elapsed_clocks() < clocks) {
    }
}

void sleep(unsigned seconds) {
    sleep_watch watch(dos_time_now(), seconds);
    timer_watch bound;
    const uint32_t limit = (uint32_t)(seconds + 1) * clocks_per_second;
    while (!watch.over(dos_time_now()) && bound.elapsed_clocks() < limit) {
    }
}
