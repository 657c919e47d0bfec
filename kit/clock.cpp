#include "kit/clock.h"
#include "kit/cpu.h"
#include "kit/dostime.h"
#include "kit/pit.h"
#include "kit/regs.h"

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
    regs r = regs_for_call();
    r.ah = 0x2C;
    dos_call(r);
    return dos_time{r.ch, r.cl, r.dh, r.dl};
}

}  // namespace

void delay(unsigned ms) {
    // The reload value cannot be read back; the BIOS's is assumed.  Polling
    // keeps successive readings far closer than one pass (27 ms in mode 3).
    const pit::mode mode = channel0_mode();
    uint16_t last = channel0_count();
    uint32_t clocks = 0;
    while (ms > 0) {
        const uint16_t now = channel0_count();
        clocks += pit::elapsed_clocks(last, now, mode, pit::bios_reload);
        last = now;
        for (; clocks >= pit::clocks_per_ms && ms > 0; --ms) clocks -= pit::clocks_per_ms;
    }
}

void sleep(unsigned seconds) {
    sleep_watch watch(dos_time_now(), seconds);
    while (!watch.over(dos_time_now())) {
    }
}
