#include "kit/resident/sound/speaker.h"
#include "kit/machine/cpu.h"
#include "kit/machine/pit.h"

extern "C" {
uint8_t speaker_sounded;  // the way out silences a speaker the program used
}

namespace {

constexpr uint16_t speaker_port = 0x61;
constexpr uint8_t speaker_gate_bits = 0x03;  // bit 0: channel 2 clock gate, bit 1: speaker data
static_assert(pit::clock_hz / (highest_ignored_hz + 1) <= 0xFFFF, "the lowest tone's divisor fits 16 bits");

// A 16-bit count to a timer channel's port, low byte then high byte, both
// from AX.
inline void out_low_high(uint16_t port, uint16_t count) {
    asm volatile("outb %%al, %w1\n\tmovb %%ah, %%al\n\toutb %%al, %w1" : "+a"(count) : "Nd"(port));
}

// The port sequence of a tone: sound()'s own, and sound_divisor() for callers
// that know the divisor when they are compiled.
__attribute__((always_inline)) inline void load_tone(uint16_t divisor) {
    speaker_sounded = 1;
    // A timer handler may call sound() between any two instructions here: the
    // read-modify-write of port 61h and the two divisor bytes, which the
    // channel takes as one count only in this order, must not be split.
    irq_off guard;
    const uint8_t gate = inb(speaker_port);
    if ((gate & speaker_gate_bits) == 0) {
        outb(speaker_port, gate | speaker_gate_bits);
        outb(pit::command_port, pit::channel2_square_wave);
    }
    out_low_high(pit::channel2_port, divisor);
}

}  // namespace

void sound(unsigned hz) {
    if (hz <= highest_ignored_hz) return;
    load_tone(tone_divisor(hz));
}

void sound_divisor(uint16_t divisor) { load_tone(divisor); }

void nosound() {
    irq_off guard;
    outb(speaker_port, inb(speaker_port) & ~speaker_gate_bits);
}
