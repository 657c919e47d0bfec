// The break programs in DOSBox-X, whose BIOS raises INT 1Bh on a real
// Ctrl-Break: installed behind BRKCOUNT (an earlier INT 1Bh handler), two
// breaks while an ordinary program waits in the foreground, each giving the
// tone (measured from the recording) and the date line, then two programs
// that write (the first of which a break passed on ends), the keyboard and
// the next break still working afterwards; then the count BRKCOUNT saw, the
// second start's prompt, the unload and the free memory as before.
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/cp866.h"
#include "dosbox-x/dosbox_x.h"
#include "tests/support/dosbox_x_timing.h"

namespace {

using namespace dosbox_x_timing;
using test_support::cp866;

struct program_case {
    const char *name, *file;
    const char *report_start;  // text of the report line, for the first keys
    const char *prompt_end;    // the prompt's last words, for the unload key
    const char *unload_key;
    std::string prompt_and_unload;  // as the screen shows it
    unsigned hz;
    double shortest_ms, longest_ms;
    unsigned counted;  // breaks that reach BRKCOUNT
    // What follows each break, two HELLOs included, in the console text and
    // on the screen.
    const char *console_after_break, *screen_after_break;
};

void breaks_during_a_waiting_program_then_prompt_and_unload(const program_case &c) {
    dosbox_x::run r(c.name);
    r.program(c.file).program("BRKCOUNT.COM").program("WAITSEC.COM").program("FREEMEM.COM").program("SETDATE.COM");
    r.program("HELLO.COM");
    r.command("SETDATE.COM 01-01-2000").command("BRKCOUNT.COM").command("FREEMEM.COM").command(c.file);
    // Each break comes a second into a three-second wait; the second one
    // after the first break's line.
    r.command("WAITSEC.COM 3").keys_after(c.report_start, 1000, "Ctrl-Break");
    r.command("HELLO.COM").command("HELLO.COM");
    r.command("WAITSEC.COM 3").keys_after("world", 1000, "Ctrl-Break");
    r.command("HELLO.COM").command("HELLO.COM");
    r.command("BRKCOUNT.COM SHOW");
    // The keyboard still works: a key read after the breaks, past what the
    // last break left in the key buffer (the emulator's Ctrl-C).
    r.program("KEYS.COM").command("KEYS.COM").keys_after("breaks counted: ", 500, "q");
    r.command(c.file).keys_after(c.prompt_end, 300, c.unload_key);
    r.command("FREEMEM.COM").record().timeout(90);
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();

    // What each break leaves; nothing else between the report line and the
    // count.
    const std::string &con = out.console;
    const size_t report = con.find(c.report_start), count = con.find("breaks counted: ");
    ASSERT_NE(report, std::string::npos) << con;
    ASSERT_NE(count, std::string::npos) << con;
    const size_t line_end = con.find("\r\n", report) + 2;
    EXPECT_EQ(con.substr(line_end, count - line_end), std::string(c.console_after_break) + c.console_after_break)
        << con;
    EXPECT_EQ(con.substr(count, 19), "breaks counted: " + std::to_string(c.counted) + "\r\n") << con;
    EXPECT_TRUE(std::regex_search(con, std::regex("\r\n([0-9A-F]{2} )*71 \r\n"))) << con;
    // The prompt and the unload from the screen, where the Russian messages
    // show as the code page 866 bytes they are.
    EXPECT_NE(out.screen.find(c.prompt_and_unload), std::string::npos) << out.screen;
    EXPECT_NE(out.screen.find(std::string(c.screen_after_break) + c.screen_after_break + "breaks counted: "),
              std::string::npos)
        << out.screen;

    // The free memory with BRKCOUNT alone resident, before and after.
    std::smatch free;
    const std::regex line("largest free block: ([0-9]+) paragraphs");
    std::vector<std::string> blocks;
    for (auto it = std::sregex_iterator(con.begin(), con.end(), line); it != std::sregex_iterator(); ++it)
        blocks.push_back((*it)[1]);
    ASSERT_EQ(blocks.size(), 2u) << con;
    EXPECT_EQ(blocks[0], blocks[1]);

    const auto tones = joined_pieces(out.tones());
    ASSERT_EQ(tones.size(), 2u);
    for (const auto &t : tones) {
        EXPECT_NEAR(t.frequency_hz, played_hz(c.hz), hz_error);
        EXPECT_GE(t.length_ms, c.shortest_ms);
        EXPECT_LE(t.length_ms, c.longest_ms);
    }
}

const program_case brkbell{"brkbell", "BRKBELL.COM", "ID=0, 2D=", "(y/n)", "y",
                           cp866("ID 0 уже занят VYRD\nВыгрузить? (y/n)\nВыгружается...\nЗавершено\n"), 1700,
                           100 - timer_error_ms, 100 + timer_error_ms, 2,  // delay(100)
                           // The line on the screen only; the first HELLO ended.
                           "hellohello\r\nworld\r\n", "01.01.2000\n^C\nhello\nworld\n"};
const program_case brkwatch{"brkwatch", "BRKWATCH.COM", "Installed successfully with id ", "terminate?", "u",
                            "ID 0 is already used by QUENTAXORESIDENT\n[U]nload or terminate?\nUnloading\nSuccessfully\n",
                            1600, sleep_shortest_ms(1), sleep_longest_ms(1), 0,
                            // The line through DOS; both HELLOs run to their end.
                            "01.01.2000\r\nhello\r\nworld\r\nhello\r\nworld\r\n",
                            "01.01.2000\nhello\nworld\nhello\nworld\n"};

TEST(BreakInDosboxX, BrkbellBeepsPassesOnAndUnloads) { breaks_during_a_waiting_program_then_prompt_and_unload(brkbell); }

// A break that brkwatch keeps leaves nothing for the programs after it:
// DOSBox-X's BIOS stores its 0000h word, which DOS reads as 03h, and holds
// a break pending for the next console output, whatever the INT 1Bh chain
// does.  Each break comes a second into a three-second wait, and then: a
// reader gets only the keys typed ("61 71", not "03 61 71"); the next
// start's prompt waits for its key and unloads on "u"; memregs, waiting
// for its key, reads the key typed after the break, not the break.
TEST(BreakInDosboxX, BrkwatchLeavesNothingForTheProgramsAfterTheBreak) {
    dosbox_x::run r("brkwatch_leaves_nothing");
    r.program("BRKWATCH.COM").program("WAITSEC.COM").program("KEYS.COM").program("MEMREGS.COM");
    r.program("HELLO.COM").program("SETDATE.COM");
    r.command("SETDATE.COM 01-01-2000").command("BRKWATCH.COM");
    r.command("WAITSEC.COM 3").keys_after("Installed successfully", 1000, "Ctrl-Break");
    r.command("KEYS.COM").keys_after("01.01.2000", 2500, "a,q");
    r.command("WAITSEC.COM 3").keys_after("71 ", 1000, "Ctrl-Break");
    r.command("BRKWATCH.COM").keys_after("terminate?", 300, "u");
    r.command("BRKWATCH.COM").command("MEMREGS.COM").keys_after("bazz (2000 hz)=2 sec", 1000, "Ctrl-Break");
    r.keys_after("01.01.2000", 1500, "x").command("HELLO.COM").timeout(60);
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();
    const std::string &con = out.console;
    EXPECT_NE(con.find("01.01.2000\r\n61 71 \r\n"), std::string::npos) << con;
    EXPECT_NE(con.find("01.01.2000\r\nID 0 is already used by QUENTAXORESIDENT\r\n[U]nload or terminate?\r\n"
                       "Unloading\r\nSuccessfully\r\n"),
              std::string::npos)
        << con;
    const size_t wait = con.find("bazz (2000 hz)=2 sec");
    ASSERT_NE(wait, std::string::npos) << con;
    EXPECT_EQ(con.substr(wait), "bazz (2000 hz)=2 sec\r\nPress any key to exit ...01.01.2000\r\nhello\r\nworld\r\n");
}
// A break that brkbell passes on does what it does with nothing installed:
// DOS holds it past the end of WAITSEC, which writes nothing, and the next
// program that writes to the console is ended at its first write, "^C"
// shown (the console text keeps the bytes of that write, the screen does
// not); the one after it runs.  brkbell's line goes to the screen, or
// through DOS into the file the program's output is redirected to, which
// leaves the break pending too.
TEST(BreakInDosboxX, BrkbellLeavesTheBreakToTheProgramsAsWithNothingInstalled) {
    struct break_case {
        const char *before;  // a command before the wait, or nullptr
        const char *wait;
    };
    const break_case cases[] = {{nullptr, "WAITSEC.COM 3"},  // nothing installed
                                {"BRKBELL.COM", "WAITSEC.COM 3"},
                                {nullptr, "WAITSEC.COM 3 > W.TXT"}};
    dosbox_x::run r("brkbell_leaves_the_break");
    r.program("BRKBELL.COM").program("WAITSEC.COM").program("HELLO.COM").program("SETDATE.COM");
    r.command("SETDATE.COM 01-01-2000");
    for (const break_case &c : cases) {
        if (c.before) r.command(c.before);
        r.command(c.wait).keys_after(c.before ? "ID=0, " : &c == cases ? "" : "world", 1000, "Ctrl-Break");
        r.command("HELLO.COM").command("HELLO.COM");
    }
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();
    const std::string &con = out.console, ended_then_run = "hellohello\r\nworld\r\n";
    const size_t report = con.find("ID=0, "), report_end = con.find("\r\n", report);
    ASSERT_NE(report_end, std::string::npos) << con;
    EXPECT_EQ(con.substr(0, report), ended_then_run) << "nothing installed";
    // (The console text also has what went into the file.)
    EXPECT_EQ(con.substr(report_end + 2), ended_then_run + "01.01.2000\r\n" + ended_then_run) << "brkbell installed";
    EXPECT_EQ(out.file("W.TXT"), "01.01.2000\r\n");
    const std::string report_line = con.substr(report, report_end - report);
    EXPECT_EQ(out.screen.substr(0, 15), "^C\nhello\nworld\n") << out.screen;
    EXPECT_NE(out.screen.find(report_line + "\n01.01.2000\n^C\nhello\nworld\n^C\nhello\nworld\n"),
              std::string::npos)
        << out.screen;
}

// With standard output in a file, brkwatch's line goes into the file,
// written at the end of the keyboard interrupt, and nothing goes to the
// console: DOSBox-X's DOS then keeps the break pending of its own, which
// only a console write takes, and ends the next program at its first
// output, "^C" shown.  That break no resident program can take back
// without writing to the screen (kit/resident/break/break_guard.h); on a real kernel
// the break flag is all there is, and brkwatch clears it.
TEST(BreakInDosboxX, BrkwatchsLineGoesIntoTheFileAndDosboxXKeepsItsOwnPendingBreak) {
    dosbox_x::run r("brkwatch_into_a_file");
    // The program in front waits outside DOS (WAIT4C: 3 s on the BIOS's
    // tick count).  DOSBox-X's InDOS reads 0 inside its own DOS calls, so
    // brkwatch cannot hold its write back while the program in front is in
    // one; with WAITSEC in front, which asks DOS the time over and over,
    // DOSBox-X died in DOS_CloseFile ("null function") in 10 runs of 36,
    // and in none of 36 with WAIT4C.
    r.program("BRKWATCH.COM").program("WAIT4C.COM").program("HELLO.COM").program("SETDATE.COM");
    r.command("SETDATE.COM 01-01-2000").command("BRKWATCH.COM");
    r.command("WAIT4C.COM > W.TXT").keys_after("Installed successfully", 1000, "Ctrl-Break");
    r.command("HELLO.COM").command("HELLO.COM");
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();
    EXPECT_EQ(out.file("W.TXT"), "01.01.2000\r\n");
    const size_t report_end = out.screen.find("\n", out.screen.find("ddr="));
    ASSERT_NE(report_end, std::string::npos) << out.screen;
    EXPECT_EQ(out.screen.substr(report_end + 1, 15), "^C\nhello\nworld\n") << out.screen;
}

TEST(BreakInDosboxX, BrkwatchSoundsKeepsTheBreakAndUnloads) {
    breaks_during_a_waiting_program_then_prompt_and_unload(brkwatch);
}

}  // namespace
