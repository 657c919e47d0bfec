// The most telling stories of the cross-program table, in DOSBox-X: the
// signature brkbell and tickhorn share, used both ways in one run, and a
// Ctrl-Break under brkwatch that drops a tickhorn installed after it, heard
// in the recording.
#include <gtest/gtest.h>

#include <regex>

#include "dosbox-x/dosbox_x.h"

namespace {

constexpr double tick_ms = 65536.0 * 1000.0 / 1193182.0;  // one timer tick
constexpr double pattern_ms = 15;                          // a quarter of a tick
const double hz_2000 = 1193182.0 / (1193182 / 2000);       // what the divisor plays
const double hz_1600 = 1193182.0 / (1193182 / 1600);

const std::string far_re = "[0-9A-F]{4}:[0-9A-F]{4}";
std::string tickhorn_report(int id) {
    return "Installed successfully with id " + std::to_string(id) + ", vector addr " + far_re + ", " + far_re +
           "; old vector addr=" + far_re + ", " + far_re + "\r\n";
}
const std::string brkbell_report = "ID=0, 2D=" + far_re + ", 1B=" + far_re + ", old 2D=" + far_re + ", old 1B=" + far_re + "\r\n";
// brkbell's prompt and unload messages in code page 866.  The console text
// the emulator gives loses the letters above 7Fh, so the run that prompts
// writes them to a file as well; the console shows their ASCII parts.
const std::string brkbell_prompt_and_unload =
    "ID 0 \xE3\xA6\xA5 \xA7\xA0\xAD\xEF\xE2 VYRD\r\n\x82\xEB\xA3\xE0\xE3\xA7\xA8\xE2\xEC? (y/n)\r\n"
    "\x82\xEB\xA3\xE0\xE3\xA6\xA0\xA5\xE2\xE1\xEF...\r\n\x87\xA0\xA2\xA5\xE0\xE8\xA5\xAD\xAE\r\n";
const std::string brkbell_prompt_and_unload_ascii = "ID 0 [^\r]*VYRD\r\n[^\r]*\\(y/n\\)\r\n[^\r]*\\.\\.\\.\r\n[^\r]*\r\n";

// brkbell, then tickhorn, which finds it and unloads it on "u"; tickhorn
// again, which now installs and beeps; then brkbell, which finds tickhorn
// and unloads it on "y" a second or so later, cutting its first tone.  DOS's free memory is the
// same at the end as at the start.
TEST(CrossProgramInDosboxX, BrkbellAndTickhornFindAndUnloadEachOther) {
    dosbox_x::run r("shared_signature");
    r.program("BRKBELL.COM").program("TICKHORN.COM").program("WAITSEC.COM").program("FREEMEM.COM");
    r.command("FREEMEM.COM")
        .command("BRKBELL.COM")
        .command("TICKHORN.COM")
        .keys_after("[U]nload or terminate?", 200, "u")
        .command("TICKHORN.COM")
        .command("BRKBELL.COM > PROMPT.TXT")  // its prompt waits in the file's buffer: the key comes by time
        .keys_after("Installed successfully with id 0", 1200, "y")
        .command("WAITSEC.COM 6")
        .command("FREEMEM.COM")
        .record();
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();

    std::smatch m;
    const std::regex transcript("(largest free block: [0-9]+ paragraphs)\r\n" + brkbell_report +
                                "ID 0 is already used by VYRD\r\n\\[U\\]nload or terminate\\?\r\nUnloading\r\nSuccessfully\r\n" +
                                tickhorn_report(0) + brkbell_prompt_and_unload_ascii +
                                "(largest free block: [0-9]+ paragraphs)\r\n");
    ASSERT_TRUE(std::regex_match(out.console, m, transcript)) << out.console;
    EXPECT_EQ(m[1], m[2]) << "free memory before and after";
    EXPECT_EQ(out.file("PROMPT.TXT"), brkbell_prompt_and_unload);

    // One tone: tickhorn's first, cut by its unload, and none after it.
    const tonecap::recording rec = out.speaker();
    const auto tones = tonecap::find_tones(rec);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_NEAR(tones[0].frequency_hz, hz_2000, 1.0);
    EXPECT_LT(tones[0].length_ms, 35 * tick_ms) << "cut by the unload";
    const double recorded_ms = 1000.0 * double(rec.samples.size()) / rec.rate;
    EXPECT_GT(recorded_ms, tones[0].start_ms + 108 * tick_ms + 300) << "silence where the next tone would be";
    std::printf("tickhorn's tone cut after %.1f ms by brkbell's unload\n", tones[0].length_ms);
}

// brkwatch, then tickhorn (at the next number), which beeps.  A Ctrl-Break
// in tickhorn's silence gives brkwatch's second at 1600 Hz and writes
// brkwatch's INT 08h vector back, dropping tickhorn's timer hook: tickhorn's
// next tone never comes.
TEST(CrossProgramInDosboxX, ABreakUnderBrkwatchDropsALaterTickhorn) {
    dosbox_x::run r("break_drops_tickhorn");
    r.program("BRKWATCH.COM").program("TICKHORN.COM").program("WAITSEC.COM");
    r.command("BRKWATCH.COM")
        .command("TICKHORN.COM")
        .keys_after("Installed successfully with id 1", 3000, "Ctrl-Break")
        .command("WAITSEC.COM 7")
        .record();
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();
    EXPECT_TRUE(std::regex_search(out.console, std::regex("^" + tickhorn_report(0) + tickhorn_report(1))))
        << out.console;
    const std::regex date("[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}");
    EXPECT_TRUE(std::regex_search(out.console, date) || std::regex_search(out.screen, date))
        << "the date line\n" << out.console << "\n" << out.screen;

    const tonecap::recording rec = out.speaker();
    const auto tones = tonecap::find_tones(rec);
    ASSERT_EQ(tones.size(), 2u) << "tickhorn's first tone and brkwatch's, no more";
    EXPECT_NEAR(tones[0].frequency_hz, hz_2000, 1.0);
    EXPECT_NEAR(tones[0].length_ms, 36 * tick_ms, pattern_ms);
    EXPECT_NEAR(tones[1].frequency_hz, hz_1600, 1.0);
    EXPECT_GT(tones[1].length_ms, 900);
    EXPECT_LT(tones[1].length_ms, 1100);
    EXPECT_LT(tones[1].start_ms, tones[0].start_ms + 108 * tick_ms) << "the break came in tickhorn's silence";
    const double recorded_ms = 1000.0 * double(rec.samples.size()) / rec.rate;
    EXPECT_GT(recorded_ms, tones[0].start_ms + 108 * tick_ms + 300) << "silence where the next tone would be";
    std::printf("tickhorn %.1f ms at %.2f Hz; brkwatch %.1f ms at %.2f Hz, %.1f ms after tickhorn's start; "
                "silence on for %.1f ms past where tickhorn's next tone would start\n",
                tones[0].length_ms, tones[0].frequency_hz, tones[1].length_ms, tones[1].frequency_hz,
                tones[1].start_ms - tones[0].start_ms, recorded_ms - (tones[0].start_ms + 108 * tick_ms));
}

}  // namespace
