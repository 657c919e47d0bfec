// Tone intervals from a recording of the PC speaker.
//
// The speaker plays the square wave of timer channel 2 while its gate is
// open and rests at some constant level while it is closed.  The recording
// is a run of samples; find_tones() follows the square wave's edges and
// returns each stretch of regular edges as one tone: when it starts, how long
// it lasts and its frequency.  A constant offset, the level the speaker rests
// at between tones and the soft edges of a band-limited recording do not
// matter.  Frequencies from about 40 Hz to a quarter of the sample rate are
// followed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tonecap {

// What dosbox's disk audio driver writes with the mixer settings of
// tools/dosbox/dosbox-run: signed 16-bit little-endian stereo frames.
constexpr unsigned capture_rate = 32000;

struct tone {
    double start_ms;      // from the first sample of the recording
    double length_ms;
    double frequency_hz;
};

// One channel of a recording.
struct recording {
    std::vector<int16_t> samples;
    unsigned rate = capture_rate;
};

// Reads a capture file: a 16-bit PCM WAVE file (what the DOSBox-X runner
// records, at the rate its header gives) or else dosbox's raw stereo frames
// at capture_rate.  Keeps the first channel (the speaker sounds the same on
// every one).  On failure returns false with a message in `error`.
bool read_capture(const std::string &path, recording &out, std::string &error);

// The tones in a recording, in order.
std::vector<tone> find_tones(const recording &rec);

}  // namespace tonecap
