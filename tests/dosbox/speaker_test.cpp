// sound, nosound, delay and sleep in dosbox: TONES.COM plays a known sequence
// of tones, dosbox records the speaker, and tonecap measures what it played.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tonecap/tonecap.h"

namespace {

// The frequency the timer really plays for sound(hz): its clock over the
// whole-number divisor.
double played_hz(unsigned hz) { return 1193181.0 / (1193181 / hz); }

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

// One recording: each tone that delay() timed (interrupts disabled; the
// third with timer channel 0 in mode 2) and the silence between the first
// two within 1 %, and the tone that sleep(1) held.
TEST(TonesInDosbox, DelayAndSleepTimeTheTones) {
    const auto tones = record_tones();
    ASSERT_EQ(tones.size(), 4u) << "tones recovered from the recording";

    struct expected { unsigned hz; double ms; };
    const expected delayed[] = {{1000, 500}, {2500, 300}, {2000, 400}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(tones[i].frequency_hz, played_hz(delayed[i].hz), played_hz(delayed[i].hz) * 0.01) << "tone " << i;
        EXPECT_NEAR(tones[i].length_ms, delayed[i].ms, delayed[i].ms * 0.01) << "tone " << i;
    }
    const double silence = tones[1].start_ms - (tones[0].start_ms + tones[0].length_ms);
    EXPECT_NEAR(silence, 300, 300 * 0.01) << "silence between the delayed tones";

    // sleep(1) ends on the DOS clock, which moves in ticks of 55 ms and stops
    // up to 10 hundredths short of a second when it starts past 90.
    EXPECT_NEAR(tones[3].frequency_hz, played_hz(1600), played_hz(1600) * 0.01) << "sleep tone";
    EXPECT_GE(tones[3].length_ms, 1000 - 100 - 5) << "sleep tone";
    EXPECT_LE(tones[3].length_ms, 1000 + 55 + 5) << "sleep tone";
}

}  // namespace
