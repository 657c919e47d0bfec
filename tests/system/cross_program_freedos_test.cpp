// Two stories of the cross-program table in FreeDOS: the signature brkbell
// and tickhorn share, used both ways in one run; and a Ctrl-Break under
// brkwatch that drops a tickhorn installed after it, seen in the trace of
// the speaker.  FreeDOS's console keeps brkbell's letters above 7Fh: its
// prompt and unload lines are checked there, byte for byte in code page 866.
#include <regex>

#include "freedos/freedos_test.h"
#include "tests/freedos/freedos_timing.h"
#include "tests/support/cp866.h"
#include "tests/support/text_files.h"

namespace {

using namespace freedos_timing;
using test_support::cp866;
using test_support::divisor_of;

const std::string far_re = "[0-9A-F]{4}:[0-9A-F]{4}";
std::string tickhorn_report(int id) {
    return "Installed successfully with id " + std::to_string(id) + ", vector addr " + far_re + ", " + far_re +
           "; old vector addr=" + far_re + ", " + far_re + "\r\n";
}
const std::string brkbell_report = "ID=0, 2D=" + far_re + ", 1B=" + far_re + ", old 2D=" + far_re + ", old 1B=" + far_re + "\r\n";
const std::string free_block = "(largest free block: [0-9]+ paragraphs)\r\n";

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

using CrossProgramInFreedos = freedos::test;

// brkbell, then tickhorn, which finds it and unloads it on "u"; tickhorn
// again, which now installs and beeps; then brkbell, which finds tickhorn
// and unloads it on "y" a second or so later, cutting its first tone.  DOS's
// free memory is the same at the end as at the start.
TEST_F(CrossProgramInFreedos, BrkbellAndTickhornFindAndUnloadEachOther) {
    freedos::run r("shared_signature");
    r.program("BRKBELL.COM").program("TICKHORN.COM").program("FREEMEM.COM");
    r.command("FREEMEM.COM")
        .command("BRKBELL.COM")
        .command("TICKHORN.COM")
        .keys_after("[U]nload or terminate?", 200, "u")
        .command("TICKHORN.COM")
        .command("BRKBELL.COM")
        .keys_after("(y/n)", 1200, "y")
        .command("FREEMEM.COM");
    const freedos::result out = r.go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();

    const std::string brkbell_prompt_and_unload =
        crlf(cp866("ID 0 уже занят VYRD\nВыгрузить? (y/n)\nВыгружается...\nЗавершено\n"));
    std::smatch m;
    const std::string console = unwrapped(out.console);
    const std::regex transcript(free_block + brkbell_report +
                                "ID 0 is already used by VYRD\r\n\\[U\\]nload or terminate\\?\r\nUnloading\r\nSuccessfully\r\n" +
                                tickhorn_report(0) + "([^]*)" + free_block);
    ASSERT_TRUE(std::regex_match(console, m, transcript)) << out.console;
    EXPECT_EQ(m[1], m[3]) << "free memory before and after";
    EXPECT_EQ(m[2].str(), brkbell_prompt_and_unload);
    for (size_t k = 0; k < out.commands.size(); ++k) EXPECT_EQ(out.commands[k].exit_code, 0) << out.commands[k].line;

    // One tone: tickhorn's first, cut by its unload.
    const auto tones = out.tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].divisor, divisor_of(2000));
    EXPECT_LT(tones[0].length_ticks, 36 - tick_error) << "cut by the unload";
    std::printf("tickhorn's tone cut after %.2f ticks by brkbell's unload\n", tones[0].length_ticks);
}

// brkwatch, then tickhorn (at the next number), which beeps.  A Ctrl-Break
// in tickhorn's silence gives brkwatch's second at 1600 Hz and writes
// brkwatch's INT 08h vector back, dropping tickhorn's timer hook: tickhorn's
// next tone never comes.  TONE.COM's short 1000 Hz tone at the end marks
// how far the run went.
TEST_F(CrossProgramInFreedos, ABreakUnderBrkwatchDropsALaterTickhorn) {
    freedos::run r("break_drops_tickhorn");
    r.program("BRKWATCH.COM").program("TICKHORN.COM").program("WAITSEC.COM").program("TONE.COM");
    r.date("2000-01-01");
    r.command("BRKWATCH.COM")
        .command("TICKHORN.COM")
        .keys_after("Installed successfully with id 1", 3000, "Ctrl-Break")
        .command("WAITSEC.COM 7")
        .command("TONE.COM");
    const freedos::result out = r.go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();
    const std::string console = unwrapped(out.console);
    EXPECT_TRUE(std::regex_search(console, std::regex("^" + tickhorn_report(0) + tickhorn_report(1))))
        << out.console;
    EXPECT_NE(console.find("01.01.2000\r\n"), std::string::npos) << "the date line\n" << out.console;
    EXPECT_EQ(console.find("^C"), std::string::npos) << "brkwatch keeps the break\n" << out.console;
    ASSERT_EQ(out.commands.size(), 4u) << out.describe();
    EXPECT_EQ(out.commands[2].exit_code, 0) << "WAITSEC ran to its end";

    const auto tones = out.tones();
    ASSERT_EQ(tones.size(), 3u) << "tickhorn's first tone, brkwatch's and TONE's, no more";
    EXPECT_EQ(tones[0].divisor, divisor_of(2000));
    EXPECT_NEAR(tones[0].length_ticks, 36, tick_error);
    EXPECT_EQ(tones[1].divisor, divisor_of(1600));
    EXPECT_GT(tones[1].length_ms, test_support::sleep_shortest_ms(1) - timer_error_ms) << "brkwatch's sleep(1)";
    EXPECT_LT(tones[1].length_ms, test_support::sleep_longest_ms(1) + timer_error_ms) << "brkwatch's sleep(1)";
    EXPECT_LT(tones[1].start_tick, tones[0].start_tick + 108) << "the break came in tickhorn's silence";
    EXPECT_EQ(tones[2].divisor, divisor_of(1000));
    EXPECT_GT(tones[2].start_tick, tones[0].start_tick + 108 + 5) << "silence where the next tone would be";
    std::printf("tickhorn %.2f ticks; brkwatch %.1f ms, %.2f ticks after tickhorn's start; "
                "silence on for %.2f ticks past where tickhorn's next tone would start\n",
                tones[0].length_ticks, tones[1].length_ms, tones[1].start_tick - tones[0].start_tick,
                tones[2].start_tick - (tones[0].start_tick + 108));
}

}  // namespace
