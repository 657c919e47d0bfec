// The PC speaker, driven by timer channel 2.
//
// Port 61h bit 0 gates channel 2's clock and bit 1 connects its output to the
// speaker; with both set the speaker sounds the channel's square wave.  Both
// functions may be called from interrupt handlers and from main code alike.
#pragma once
#include <stdint.h>

#include "kit/machine/pit.h"

// The highest frequency sound() ignores: the divisor of any lower one would
// not fit the channel's 16-bit count.
constexpr unsigned highest_ignored_hz = 18;

// Sounds a tone of about hz hertz, or retunes the tone that sounds already.
// Frequencies of highest_ignored_hz or less are ignored.
void sound(unsigned hz);

// The count of channel 2 for a tone of hz hertz, above highest_ignored_hz.
constexpr uint16_t tone_divisor(unsigned hz) { return (uint16_t)(pit::clock_hz / hz); }

// What sound() does once it has its divisor: for a caller whose frequency is
// a constant (tone_divisor), with no division at run time.
void sound_divisor(uint16_t divisor);

// Silences the speaker.
void nosound();

extern "C" {
// Set by sound(): the way out (kit/transient/start/way_out.S) silences a speaker the program
// used.
extern uint8_t speaker_sounded;
}
