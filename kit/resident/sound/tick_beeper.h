// The tick beeper: a 2000 Hz tone for 2 seconds, then 4 seconds of silence,
// over and over, one step per timer tick.  The programs count 18 ticks to a
// second (the timer really ticks about 18.2 times a second), so a tone lasts
// 36 ticks and a silence 72.
#pragma once
#include <stdint.h>

extern "C" {
extern int16_t FlagWait;    // ticks left in the current phase; 0: the next step starts a new one
extern int16_t SoundState;  // 1 during the tone, 0 during the silence
extern int16_t TimeInSec;   // length in seconds of the phase the latest change started
}

constexpr unsigned beeper_hz = 2000;
constexpr int16_t beeper_tone_seconds = 2;
constexpr int16_t beeper_silence_seconds = 4;
constexpr int16_t beeper_ticks_per_second = 18;

// One step; run once per tick, after the tick has been passed on (the
// handler's stub calls it: kit/resident/entry/timer_entry.inc).
extern "C" void tick_beeper_step();
