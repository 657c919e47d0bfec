// The PC speaker, driven by timer channel 2.
//
// Port 61h bit 0 gates channel 2's clock and bit 1 connects its output to the
// speaker; with both set the speaker sounds the channel's square wave.  Both
// functions may be called from interrupt handlers and from main code alike.
#pragma once
#include <stdint.h>

// Sounds a tone of about hz hertz, or retunes the tone that sounds already.
// Frequencies of 18 Hz or less are ignored: their divisor would not fit the
// channel's 16-bit count.
void sound(unsigned hz);

// Silences the speaker.
void nosound();

extern "C" {
// Set by sound(): the way out (kit/transient/start/way_out.S) silences a speaker the program
// used.
extern uint8_t speaker_sounded;
}
