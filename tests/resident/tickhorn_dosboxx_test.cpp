// tickhorn in DOSBox-X: install it, let it beep, start it again and answer
// "u" when it asks, and listen on.  The recording gives the tone pattern
// (36 ticks on, 72 off, at the 2000 Hz divisor), the unload silences the
// second tone and no third one comes where it would have; the largest free
// block of DOS memory is the same before and after.
#include <gtest/gtest.h>

#include <regex>

#include "dosbox-x/dosbox_x.h"
#include "tests/support/dosbox_x_timing.h"

namespace {

using namespace dosbox_x_timing;

TEST(TickhornInDosboxX, BeepsThePatternUnloadsOnUAndLeavesTheMemoryAsItWas) {
    dosbox_x::run r("tickhorn");
    r.program("TICKHORN.COM").program("WAITSEC.COM").program("FREEMEM.COM");
    // The second start comes a second or so into the second tone; then six
    // seconds of listening cover the place of the third.
    r.command("FREEMEM.COM")
        .command("TICKHORN.COM")
        .command("WAITSEC.COM 7")
        .command("TICKHORN.COM")
        .keys_after("[U]nload or terminate?", 200, "u")
        .command("WAITSEC.COM 6")
        .command("FREEMEM.COM")
        .record();
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();

    std::smatch m;
    const std::regex transcript(
        "(largest free block: [0-9]+ paragraphs)\r\n"
        "Installed successfully with id 0, vector addr [0-9A-F]{4}:[0-9A-F]{4}, [0-9A-F]{4}:[0-9A-F]{4}; "
        "old vector addr=[0-9A-F]{4}:[0-9A-F]{4}, [0-9A-F]{4}:[0-9A-F]{4}\r\n"
        "ID 0 is already used by VYRD\r\n\\[U\\]nload or terminate\\?\r\nUnloading\r\nSuccessfully\r\n"
        "(largest free block: [0-9]+ paragraphs)\r\n");
    ASSERT_TRUE(std::regex_match(out.console, m, transcript)) << out.console;
    EXPECT_EQ(m[1], m[2]) << "free memory before and after";

    const tonecap::recording rec = out.speaker();
    const auto tones = tonecap::find_tones(rec);
    ASSERT_EQ(tones.size(), 2u);
    for (const auto &t : tones) EXPECT_NEAR(t.frequency_hz, played_hz(2000), hz_error);
    EXPECT_NEAR(tones[0].length_ms, 36 * tick_ms, timer_error_ms);
    EXPECT_NEAR(tones[1].start_ms - (tones[0].start_ms + tones[0].length_ms), 72 * tick_ms, timer_error_ms);
    EXPECT_LT(tones[1].length_ms, 36 * tick_ms - timer_error_ms) << "the unload silences the tone it finds";
    // Silence after it, past where the third tone would have begun.
    const double recorded_ms = 1000.0 * double(rec.samples.size()) / rec.rate;
    EXPECT_GT(recorded_ms, tones[1].start_ms + 108 * tick_ms + 300);
    std::printf("tickhorn in DOSBox-X: %.2f ms on at %.2f Hz, %.2f ms off; unloaded %.2f ms into the second tone\n",
                tones[0].length_ms, tones[0].frequency_hz,
                tones[1].start_ms - (tones[0].start_ms + tones[0].length_ms), tones[1].length_ms);
}

}  // namespace
