// The most telling stories of the cross-program table, in DOSBox-X: the
// signature brkbell and tickhorn share, used both ways in one run; a
// Ctrl-Break under brkwatch that drops a tickhorn installed after it, heard
// in the recording, and brkwatch's unload that does the same; brkwatch's
// int8h put back by memregs after a break; and a break under brkbell after
// the tickhorn whose header brkbell took for its timer vector was unloaded.
#include <gtest/gtest.h>

#include <regex>

#include "dosbox-x/dosbox_x.h"
#include "tests/support/dosbox_x_timing.h"

namespace {

using namespace dosbox_x_timing;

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
// and unloads it on "y" a second or so later, cutting its first tone.  DOS's
// free memory is the same at the end as at the start.
TEST(CrossProgramInDosboxX, BrkbellAndTickhornFindAndUnloadEachOther) {
    dosbox_x::run r("shared_signature");
    r.program("BRKBELL.COM").program("TICKHORN.COM").program("FREEMEM.COM");
    r.command("FREEMEM.COM")
        .command("BRKBELL.COM")
        .command("TICKHORN.COM")
        .keys_after("[U]nload or terminate?", 200, "u")
        .command("TICKHORN.COM")
        .command("BRKBELL.COM > PROMPT.TXT")  // its prompt waits in the file's buffer: the key comes by time
        .keys_after("Installed successfully with id 0", 1200, "y")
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

    // One tone: tickhorn's first, cut by its unload.
    const auto tones = out.tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_NEAR(tones[0].frequency_hz, played_hz(2000), hz_error);
    EXPECT_LT(tones[0].length_ms, 36 * tick_ms - timer_error_ms) << "cut by the unload";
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
    EXPECT_NEAR(tones[0].frequency_hz, played_hz(2000), hz_error);
    EXPECT_NEAR(tones[0].length_ms, 36 * tick_ms, timer_error_ms);
    EXPECT_NEAR(tones[1].frequency_hz, played_hz(1600), hz_error);
    EXPECT_GT(tones[1].length_ms, sleep_shortest_ms(1)) << "brkwatch's sleep(1)";
    EXPECT_LT(tones[1].length_ms, sleep_longest_ms(1)) << "brkwatch's sleep(1)";
    EXPECT_LT(tones[1].start_ms, tones[0].start_ms + 108 * tick_ms) << "the break came in tickhorn's silence";
    const double recorded_ms = 1000.0 * double(rec.samples.size()) / rec.rate;
    EXPECT_GT(recorded_ms, tones[0].start_ms + 108 * tick_ms + 300) << "silence where the next tone would be";
    std::printf("tickhorn %.1f ms at %.2f Hz; brkwatch %.1f ms at %.2f Hz, %.1f ms after tickhorn's start; "
                "silence on for %.1f ms past where tickhorn's next tone would start\n",
                tones[0].length_ms, tones[0].frequency_hz, tones[1].length_ms, tones[1].frequency_hz,
                tones[1].start_ms - tones[0].start_ms, recorded_ms - (tones[0].start_ms + 108 * tick_ms));
}

// brkwatch, Armed, then tickhorn at the next number, whose multiplex hook
// brkwatch throws out while its timer hook stays; a second start of
// brkwatch unloads it a second or so into tickhorn's first tone, and its
// prev8 drops tickhorn's timer hook.  The unload silences the tone: nothing
// is heard after it, past where tickhorn's next tone would start.
TEST(CrossProgramInDosboxX, AnUnloadThatDropsALaterTickhornSilencesItsTone) {
    dosbox_x::run r("unload_drops_tickhorn");
    r.program("BRKWATCH.COM").program("TICKHORN.COM").program("WAITSEC.COM");
    r.command("BRKWATCH.COM")
        .command("TICKHORN.COM")
        .command("WAITSEC.COM 1")
        .command("BRKWATCH.COM")
        .keys_after("[U]nload or terminate?", 200, "u")
        .command("WAITSEC.COM 7")
        .record();
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();
    EXPECT_TRUE(std::regex_match(out.console, std::regex(tickhorn_report(0) + tickhorn_report(1) +
                                                         "ID 0 is already used by QUENTAXORESIDENT\r\n"
                                                         "\\[U\\]nload or terminate\\?\r\nUnloading\r\nSuccessfully\r\n")))
        << out.console;

    const tonecap::recording rec = out.speaker();
    const auto tones = tonecap::find_tones(rec);
    ASSERT_EQ(tones.size(), 1u) << "tickhorn's first tone, no more";
    EXPECT_NEAR(tones[0].frequency_hz, played_hz(2000), hz_error);
    EXPECT_LT(tones[0].length_ms, 36 * tick_ms - timer_error_ms) << "cut by the unload";
    const double recorded_ms = 1000.0 * double(rec.samples.size()) / rec.rate;
    EXPECT_GT(recorded_ms, tones[0].start_ms + 108 * tick_ms + 300) << "silence where the next tone would be";
    std::printf("tickhorn's tone cut after %.1f ms by brkwatch's unload; silence on for %.1f ms after it\n",
                tones[0].length_ms, recorded_ms - (tones[0].start_ms + tones[0].length_ms));
}

// memregs started while brkwatch is Armed saves int8h as its INT 08h
// vector; a Ctrl-Break during its wait disarms brkwatch, and memregs puts
// int8h back when it ends (at the break, which its key read takes for a
// key here, or at the "x" typed after it).  KEYS then reads whatever keys
// are left, up to a "q".  int8h only passes the ticks on now: tickhorn,
// installed next, keeps its multiplex hook, so that its second start finds
// it and unloads it.
TEST(CrossProgramInDosboxX, AnInt8hPutBackAfterTheBreakLeavesLaterHooksInPlace) {
    dosbox_x::run r("int8h_put_back");
    r.program("BRKWATCH.COM").program("MEMREGS.COM").program("TICKHORN.COM").program("CHAINS.COM").program("KEYS.COM");
    r.command("BRKWATCH.COM")
        .command("MEMREGS.COM")
        .keys_after("bazz (2000 hz)=2 sec", 1000, "Ctrl-Break")
        .keys_after("Press any key to exit ...", 2500, "x")
        .command("CHAINS.COM 08")
        .command("KEYS.COM")
        .keys_after("8: ", 2500, "q")
        .command("TICKHORN.COM")
        .command("TICKHORN.COM")
        .keys_after("[U]nload or terminate?", 200, "u")
        .command("CHAINS.COM 08 2D");
    const dosbox_x::result out = r.go();
    const std::string &con = out.console;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(con, m, std::regex("^Installed successfully with id 0, vector addr ([0-9A-F]{4}):")))
        << con;
    const std::string seg = m[1];
    EXPECT_TRUE(std::regex_search(con, std::regex("\r\n8: " + seg + ":[0-9A-F]{4}\r\n([0-9A-F]{2} )*71 \r\n")))
        << "memregs put int8h back\n" << con;
    EXPECT_TRUE(std::regex_search(con, std::regex("\r\n" + tickhorn_report(1) + "ID 1 is already used by VYRD\r\n"
                                                  "\\[U\\]nload or terminate\\?\r\nUnloading\r\nSuccessfully\r\n"
                                                  "8: " + seg + ":[0-9A-F]{4}\r\n2D: " + seg + ":")))
        << "one tickhorn, found and unloaded\n" << con;
    EXPECT_EQ(out.status, dosbox_x::ok) << out.describe();
}

}  // namespace

namespace {

// tickhorn at 01h under IDHOLD, brkbell at 00h, which captures tickhorn's
// header as its INT 08h vector; tickhorn unloaded through INT 2Dh
// (AX = 0102h); then a Ctrl-Break, on which brkbell would write that vector
// back.  The unloaded tickhorn stays silent: only brkbell's beep follows
// the unload.  (Before brkbell checked that the vector still leads into a
// live program, the freed tickhorn was heard beeping again 5.8 s after the
// break, from memory DOS had taken back.)
TEST(CrossProgramInDosboxX, AnUnloadedTickhornStaysSilentAfterABreakUnderBrkbell) {
    dosbox_x::run r("stale_timer_vector");
    r.program("IDHOLD.COM").program("TICKHORN.COM").program("BRKBELL.COM").program("PROBE.COM").program("WAITSEC.COM");
    r.command("IDHOLD.COM")
        .command("TICKHORN.COM")
        .command("IDHOLD.COM")
        .keys_after("[U]nload or terminate?", 200, "u")
        .command("BRKBELL.COM")
        .command("PROBE.COM 0102")
        .keys_after("ID=0,", 1500, "Ctrl-Break")
        .command("WAITSEC.COM 8")
        .record();
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();
    const tonecap::recording rec = out.speaker();
    const auto tones = tonecap::find_tones(rec);
    ASSERT_GE(tones.size(), 2u);
    EXPECT_NEAR(tones[0].frequency_hz, played_hz(2000), hz_error) << "tickhorn's first tone, cut by the unload";
    EXPECT_LT(tones[0].length_ms, 36 * tick_ms - timer_error_ms);
    EXPECT_NEAR(tones[1].frequency_hz, played_hz(1700), hz_error) << "brkbell's beep";
    EXPECT_EQ(tones.size(), 2u) << "nothing after the beep";
    for (size_t k = 2; k < tones.size(); ++k)
        ADD_FAILURE() << "heard " << tones[k].length_ms << " ms at " << tones[k].frequency_hz << " Hz, "
                      << tones[k].start_ms - tones[1].start_ms << " ms after the break";
    // Long enough: a beeper frozen at the break would change within one cycle.
    const double recorded_ms = 1000.0 * double(rec.samples.size()) / rec.rate;
    EXPECT_GT(recorded_ms, tones[1].start_ms + 108 * tick_ms + 300);
}

}  // namespace
