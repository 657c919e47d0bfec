// sound, nosound, delay and sleep in dosbox: TONES.COM plays a known sequence
// of tones, dosbox records the speaker, and tonecap measures what it played.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/dosbox_recording.h"
#include "tests/support/timer_clock.h"
#include "tonecap/tonecap.h"

namespace {

// The frequency the timer really plays for sound(hz): its clock over the
// whole-number divisor.
using test_support::played_hz;
using namespace dosbox_recording;

std::vector<tonecap::tone> record_tones() {
    const std::string out = std::string(TEST_WORK_DIR) + "/speaker";
    const std::string audio = out + ".raw";
    const std::string cmd = std::string(DOSBOX_RUN) + " --out '" + out + "' --audio '" + audio +
                            "' --file '" TONES_COM "' -- TONES.COM";
    std::remove(audio.c_str());
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    tonecap::recording rec;
    std::string error;
    if (!tonecap::read_capture(audio, rec, error)) ADD_FAILURE() << error;
    return tonecap::find_tones(rec);
}

// One recording of TONES.COM: every tone that delay() timed (interrupts
// disabled; one with timer channel 0 in mode 2, two joined by a retune) and
// two silences within 1 % in emulated time, and the tone that sleep(1) held.
// sound(18) in the first silence must leave it silent.
TEST(TonesInDosbox, DelayAndSleepTimeTheTones) {
    const auto tones = record_tones();
    ASSERT_EQ(tones.size(), 6u) << "tones recovered from the recording";

    struct expected { unsigned hz; double ms; };
    const expected delayed[] = {{1000, 500}, {2500, 300}, {2000, 400}, {1000, 200}, {2000, 200}};
    for (size_t i = 0; i < 5; ++i) {
        const double hz = played_hz(delayed[i].hz);
        EXPECT_NEAR(pace(tones[i].frequency_hz, hz), 1, pace_error) << "tone " << i << ": " << tones[i].frequency_hz << " Hz";
        EXPECT_NEAR(emulated_ms(tones[i], hz), delayed[i].ms, delayed[i].ms * 0.01) << "tone " << i;
    }
    const auto gap = [&](size_t i) {
        return emulated_silence_ms(tones[i], played_hz(delayed[i].hz), tones[i + 1], played_hz(delayed[i + 1].hz));
    };
    EXPECT_NEAR(gap(0), 300, 300 * 0.01) << "silence with sound(18) in it";
    EXPECT_NEAR(gap(1), 300, 300 * 0.01) << "silence timed with interrupts on";
    EXPECT_NEAR(gap(3), 0, 1) << "a retune sounds on without a break";

    // sleep(1) ends on the DOS clock, which moves in ticks (one run measured
    // 892.9 ms: it began late in a tick that read 90 hundredths or more).
    EXPECT_NEAR(pace(tones[5].frequency_hz, played_hz(1600)), 1, pace_error) << "sleep tone";
    EXPECT_GE(emulated_ms(tones[5], played_hz(1600)), test_support::sleep_shortest_ms(1) - 5) << "sleep tone";
    EXPECT_LE(emulated_ms(tones[5], played_hz(1600)), test_support::sleep_longest_ms(1) + 5) << "sleep tone";
}

}  // namespace
