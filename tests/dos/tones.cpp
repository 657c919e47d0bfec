// Plays a fixed sequence of tones for the speaker check in dosbox, each timed
// the way an interrupt handler would time it: with interrupts disabled.
//   1000 Hz for 500 ms (delay)
//   sound(18), which is ignored, for 300 ms (delay)
//   2500 Hz for 300 ms (delay), 300 ms of silence (delay, interrupts on)
//   2000 Hz for 400 ms (delay) with timer channel 0 in mode 2, 300 ms of silence
//   1000 Hz for 200 ms retuned to 2000 Hz for 200 ms (delay), 300 ms of silence
//   1600 Hz for sleep(1)
#include "kit/resident/sound/clock.h"
#include "kit/machine/cpu.h"
#include "kit/transient/start/memory.h"
#include "kit/machine/pit.h"
#include "kit/resident/sound/speaker.h"

KIT_MEMORY(0, 1024);

namespace {

// The emulator starts the very first tone only when the count that channel 2
// held from power-on (65536, a 27 ms half period) has run out.  Loading an
// audible count first, with the speaker still off, and letting that half
// period pass makes the first tone start when it is switched on.
void settle_channel2(uint16_t count) {
    outb(pit::command_port, pit::channel2_square_wave);
    outb(pit::channel2_port, (uint8_t)count);
    outb(pit::channel2_port, (uint8_t)(count >> 8));
    delay(30);
}

// Reprograms timer channel 0 with the BIOS's reload value, which keeps the
// tick rate.  Commands 34h and 36h: channel 0, low byte then high
// byte, mode 2 or mode 3, binary.
void set_channel0_mode(pit::mode m) {
    constexpr uint8_t channel0_rate_generator = 0x34, channel0_square_wave = 0x36;
    irq_off guard;
    outb(pit::command_port, m == pit::mode::rate_generator ? channel0_rate_generator : channel0_square_wave);
    outb(pit::channel0_port, (uint8_t)pit::bios_reload);
    outb(pit::channel0_port, (uint8_t)(pit::bios_reload >> 8));
}

// Sounds hz while wait(amount) runs with interrupts disabled, as it would
// inside an interrupt handler.
void hold_tone(unsigned hz, void (*wait)(unsigned), unsigned amount) {
    irq_off as_in_a_handler;
    sound(hz);
    wait(amount);
    nosound();
}

// A tone retuned while it sounds, as the tick beeper and a break handler's
// tone do to each other.
void retune(unsigned hz, unsigned then_hz, unsigned ms_each) {
    irq_off as_in_a_handler;
    sound(hz);
    delay(ms_each);
    sound(then_hz);
    delay(ms_each);
    nosound();
}

}  // namespace

extern "C" int main() {
    settle_channel2(1193);
    hold_tone(1000, delay, 500);
    hold_tone(18, delay, 300);
    hold_tone(2500, delay, 300);
    delay(300);
    set_channel0_mode(pit::mode::rate_generator);
    hold_tone(2000, delay, 400);
    delay(300);
    set_channel0_mode(pit::mode::square_wave);
    retune(1000, 2000, 200);
    delay(300);
    hold_tone(1600, sleep, 1);
    return 0;
}
