// tickhorn in FreeDOS: install it, let it beep, start it again and answer
// "u" when it asks, and listen on.  The trace of the speaker's port writes
// gives the tone pattern (36 ticks on, 72 off, at divisor 596, the 2000 Hz
// one), the unload silences the second tone and no third one comes where it
// would have; the largest free block of DOS memory is the same before the
// install and after the unload.
#include <regex>

#include "freedos/freedos_test.h"
#include "tests/freedos/freedos_timing.h"

namespace {

using freedos_timing::tick_error;

using TickhornInFreedos = freedos::test;

// The console is the screen's text, row by row: a line longer than the
// screen's 80 columns goes on in the next row.  Its rows joined again.
std::string unwrapped(const std::string &console) {
    std::string out;
    for (size_t at = 0; at < console.size();) {
        size_t end = console.find("\r\n", at);
        if (end == std::string::npos) end = console.size();
        out += console.substr(at, end - at);
        if (end - at != 80 && end < console.size()) out += "\r\n";
        at = end + 2;
    }
    return out;
}

TEST_F(TickhornInFreedos, BeepsThePatternUnloadsOnUAndLeavesTheMemoryAsItWas) {
    freedos::run r("tickhorn");
    r.program("TICKHORN.COM").program("WAITSEC.COM").program("FREEMEM.COM");
    // The second start comes a second or so into the second tone; then six
    // seconds of listening cover the place of the third.
    r.command("FREEMEM.COM")
        .command("TICKHORN.COM")
        .command("WAITSEC.COM 7")
        .command("TICKHORN.COM")
        .keys_after("[U]nload or terminate?", 200, "u")
        .command("WAITSEC.COM 6")
        .command("FREEMEM.COM");
    const freedos::result out = r.go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();

    const std::string console = unwrapped(out.console);
    std::smatch m;
    const std::regex transcript(
        "(largest free block: [0-9]+ paragraphs)\r\n"
        "Installed successfully with id 0, vector addr [0-9A-F]{4}:[0-9A-F]{4}, [0-9A-F]{4}:[0-9A-F]{4}; "
        "old vector addr=[0-9A-F]{4}:[0-9A-F]{4}, [0-9A-F]{4}:[0-9A-F]{4}\r\n"
        "ID 0 is already used by VYRD\r\n\\[U\\]nload or terminate\\?\r\nUnloading\r\nSuccessfully\r\n"
        "(largest free block: [0-9]+ paragraphs)\r\n");
    ASSERT_TRUE(std::regex_match(console, m, transcript)) << out.console;
    EXPECT_EQ(m[1], m[2]) << "free memory before the install and after the unload";
    ASSERT_EQ(out.commands.size(), 6u) << out.describe();
    EXPECT_EQ(out.commands[3].exit_code, 0) << "the unload's code";

    const auto tones = out.tones();
    ASSERT_EQ(tones.size(), 2u) << "two tones, and none after the unload";
    for (const auto &t : tones) EXPECT_EQ(t.divisor, 596u);
    EXPECT_NEAR(tones[0].length_ticks, 36, tick_error);
    EXPECT_NEAR(tones[1].start_tick - (tones[0].start_tick + tones[0].length_ticks), 72, tick_error);
    EXPECT_LT(tones[1].length_ticks, 36 - tick_error) << "the unload silences the tone it finds";
    std::printf("tickhorn in FreeDOS: %.2f ticks on, %.2f off; unloaded %.2f ticks into the second tone\n",
                tones[0].length_ticks, tones[1].start_tick - (tones[0].start_tick + tones[0].length_ticks),
                tones[1].length_ticks);
}

}  // namespace
