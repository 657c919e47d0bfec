#include "kit/resident/sound/speaker.h"
#include "kit/machine/cpu.h"
#include "kit/machine/pit.h"

extern "C" {
uint8_t speaker_sounded;  // the way out silences a speaker the program used
}

namespace {

constexpr uint16_t speaker_port = 0x61;
constexpr uint8_t speaker_gate_bits = 0x03;  // bit 0: channel 2 clock gate, bit 1: speaker data
constexpr unsigned highest_ignored_hz = 18;

}  // namespace

void sound(unsigned hz) {
    if (hz <= highest_ignored_hz) return;
    speaker_sounded = 1;
    const uint16_t divisor = (uint16_t)(pit::clock_hz / hz);
    // A timer handler may call sound() between any two instructions here: the
    // read-modify-write of port 61h and the two divisor bytes, which the
    // channel takes as one count only in this order, must not be split.
    irq_off guard;
    const uint8_t gate = inb(speaker_port);
    if ((gate & speaker_gate_bits) == 0) {
        outb(speaker_port, gate | speaker_gate_bits);
        outb(pit::command_port, pit::channel2_square_wave);
    }
    outb(pit::channel2_port, (uint8_t)divisor);
    outb(pit::channel2_port, (uint8_t)(divisor >> 8));
}

void nosound() {
    irq_off guard;
    outb(speaker_port, inb(speaker_port) & ~speaker_gate_bits);
}
