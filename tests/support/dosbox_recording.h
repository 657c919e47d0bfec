// What a dosbox recording of the speaker can be held to, for every test that
// reads one (tools/dosbox/dosbox-run --audio), and why.
//
// dosbox hands its sound to SDL's disk writer, which writes a block and then
// sleeps for the block's length, and its mixer makes as many samples for
// each emulated millisecond as that writer takes away, to keep its buffer at
// its level.  The first seconds of a run are true to the emulated clock;
// after that the recording's pace wanders from it whenever the host wakes
// the writer late.  The pace is a factor: in that stretch of the recording
// every frequency comes out higher by it and every length shorter (or the
// other way round).  Measured with tickhorn's 36-tick tone some 6 s into a
// run, its pace (recorded over played frequency) was 1.000 to 1.004 with the
// host idle, up to 1.011 with 15 busy processes on 15 cores, and 1.017 with
// the load twice that; its length times its pace was 36 ticks within 0.1 %
// in every run.
//
// So a tone's own frequency gives the pace where it sounds, its length is
// read in emulated time by that pace, and the pace itself is held to
// pace_error: a divisor wrong by more than that still shows.  (The bench
// checks every divisor exactly.)
#pragma once
#include "tonecap/tonecap.h"

namespace dosbox_recording {

// How far the pace of a recording may be from 1.
constexpr double pace_error = 0.03;

// The pace where a tone of `played_hz` (what its divisor plays) sounds.
inline double pace(double recorded_hz, double played_hz) { return recorded_hz / played_hz; }

// A recorded length in emulated milliseconds, at the pace where it lies.
inline double emulated_ms(double recorded_ms, double pace) { return recorded_ms * pace; }
inline double emulated_ms(const tonecap::tone &t, double played_hz) {
    return emulated_ms(t.length_ms, pace(t.frequency_hz, played_hz));
}

// The silence between two tones, at the pace of the two around it.
inline double emulated_silence_ms(const tonecap::tone &before, double before_hz, const tonecap::tone &after,
                                  double after_hz) {
    const double p = (pace(before.frequency_hz, before_hz) + pace(after.frequency_hz, after_hz)) / 2;
    return emulated_ms(after.start_ms - (before.start_ms + before.length_ms), p);
}

}  // namespace dosbox_recording
