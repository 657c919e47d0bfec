// The break programs on a real DOS kernel on a real PC BIOS: FreeDOS under
// QEMU with SeaBIOS (tools/freedos).  There the kernel's pending break is
// the BIOS break flag, which it takes at almost any DOS call: it shows "^C",
// empties the key buffer and raises INT 23h (kit/resident/break/break_guard.h has the
// steps).  What each program must do with a break:
//   - brkwatch keeps it: the program in front goes on and shows nothing of
//     the break but the date line, whether it waits inside DOS, outside it
//     or for a key, and so does FreeCOM at its prompt, where no key typed
//     after the break is lost;
//   - brkbell passes it on: the program in front fares exactly as with
//     nothing installed, its line and beep besides;
//   - a line for a file on a diskette is written once the keyboard
//     interrupt has been acknowledged: it reaches the file, and the machine
//     does not stand still for the diskette's time-out;
//   - the timer ticks on through the break's tone: a tick beeper beside it
//     keeps its rhythm.
#include <string>
#include <vector>

#include "freedos/freedos_test.h"
#include "tests/freedos/freedos_timing.h"
#include "tests/support/timer_clock.h"

namespace {

using BreakOnFreedos = freedos::test;

const std::string date_line = "01.01.2000\r\n";

// Where the program in front is when the break comes, a second after it
// starts: polling the DOS time (WAITSEC), following the BIOS tick count
// (BRKSTEP with no steps, which prints its records after its wait), or
// waiting for a key in function 07h (KEYS, which then reads "a" and "q").
// The waits last six seconds: the break comes well inside them, wherever
// the screen showed the text it follows.
struct front_case {
    const char *name;
    const char *command;
    const char *announce;          // its first text, or nullptr
    const char *keys_after_break;  // typed after the break, or nullptr
    std::string before, after;     // its text before and after the break's line
};

const front_case fronts[] = {
    {"inside_dos", "WAITSEC.COM 6", nullptr, nullptr, "", ""},
    {"outside_dos", "BRKSTEP.COM n - 6", "BRKSTEP: waiting", nullptr, "BRKSTEP: waiting\r\n",
     "\r\nBRKSTEP: flag before 00, INT 23h 0 at the first line, 0 at the end of the wait;\r\n"
     "INT 1Bh entries 0\r\n"
     "INT 23h 0 after the steps, 0 after printing\r\n"},
    {"reading_a_key", "KEYS.COM", nullptr, "a,q", "", "61 71\r\n"},
};

// The resident program, then the front with a break a second into it, then
// HELLO; at the prompt a break and then "echo hi".
freedos::run break_run(const std::string &name, const char *resident, const char *report, const front_case &c) {
    freedos::run r(name);
    r.program("BRKWATCH.COM").program("BRKBELL.COM").program("WAITSEC.COM").program("BRKSTEP.COM");
    r.program("KEYS.COM").program("HELLO.COM").date("2000-01-01").timeout(60);
    r.command(resident).command(c.command).keys_after(c.announce ? c.announce : report, 1000, "Ctrl-Break");
    if (c.keys_after_break) r.keys_after(date_line.substr(0, 10), 500, c.keys_after_break);
    r.command("HELLO.COM");
    r.prompt_keys(500, "Ctrl-Break").prompt_keys(1500, "e,c,h,o,Space,h,i,Enter").until("hi");
    return r;
}

class BrkwatchOnFreedos : public freedos::test, public ::testing::WithParamInterface<front_case> {};

TEST_P(BrkwatchOnFreedos, KeepsTheBreakWhereverTheProgramInFrontWaitsAndAtThePrompt) {
    const front_case &c = GetParam();
    const freedos::result out =
        break_run(std::string("brkwatch_") + c.name, "BRKWATCH.COM", "Installed successfully", c).go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();
    ASSERT_EQ(out.commands.size(), 3u) << out.describe();
    EXPECT_EQ(out.commands[1].exit_code, 0) << "the program in front ran to its end";
    EXPECT_EQ(out.commands[2].exit_code, 7) << "HELLO's own code";
    EXPECT_NE(out.console.find(c.before + date_line + c.after + "hello\r\nworld\r\n"), std::string::npos)
        << out.console;
    EXPECT_EQ(out.console.find("^C"), std::string::npos) << out.console;
    EXPECT_NE(out.console.find(date_line + "echo hi\r\nhi\r\n"), std::string::npos)
        << "at the prompt: the line, and every key typed after it\n"
        << out.console;
}

INSTANTIATE_TEST_SUITE_P(fronts, BrkwatchOnFreedos, ::testing::ValuesIn(fronts),
                         [](const auto &info) { return std::string(info.param.name); });

// brkbell against nothing installed, the same commands and keys: "ECHO
// ready" stands where the report line is, a second into the front the
// break, and FreeCOM's question whether to end its batch answered "n"
// where the kernel ended the front by the break.  The console is the same
// but for brkbell's report and its date line; at the prompt the kernel
// shows "^C" and FreeCOM drops the first key typed after it, with brkbell
// as with nothing.
struct passed_on_case {
    const front_case *front;
    bool ended_by_the_break;
};

class BrkbellOnFreedos : public freedos::test, public ::testing::WithParamInterface<passed_on_case> {};

freedos::result passed_on_run(const passed_on_case &c, bool brkbell) {
    freedos::run r(std::string(brkbell ? "brkbell_" : "nothing_") + c.front->name);
    r.program("BRKBELL.COM").program("WAITSEC.COM").program("BRKSTEP.COM").program("HELLO.COM");
    r.program("KEYS.COM").date("2000-01-01").timeout(60);
    r.command(brkbell ? "BRKBELL.COM" : "REM").command("ECHO ready").command(c.front->command);
    r.keys_after(c.front->announce ? c.front->announce : "ready", 1000, "Ctrl-Break");
    if (c.ended_by_the_break) r.keys_after("(Yes/No/All)", 300, "n");
    r.command("HELLO.COM");
    r.prompt_keys(500, "Ctrl-Break").prompt_keys(1500, "e,c,h,o,Space,h,i,Enter").until("CHO");
    return r.go();
}

std::string without(std::string text, const std::string &piece) {
    for (size_t at; (at = text.find(piece)) != std::string::npos;) text.erase(at, piece.size());
    return text;
}

TEST_P(BrkbellOnFreedos, PassesTheBreakOnAsWithNothingInstalled) {
    const passed_on_case &c = GetParam();
    const freedos::result nothing = passed_on_run(c, false), bell = passed_on_run(c, true);
    ASSERT_EQ(nothing.status, freedos::ok) << nothing.describe();
    ASSERT_EQ(bell.status, freedos::ok) << bell.describe();
    ASSERT_EQ(bell.commands.size(), nothing.commands.size());
    for (size_t k = 1; k < bell.commands.size(); ++k)
        EXPECT_EQ(bell.commands[k].exit_code, nothing.commands[k].exit_code) << bell.commands[k].line;
    const size_t report_end = bell.console.find("\r\n", bell.console.find("ID=0, 2D="));
    ASSERT_NE(report_end, std::string::npos) << bell.console;
    EXPECT_NE(bell.console.find(date_line), std::string::npos) << bell.console;
    // The commands' text, to HELLO's end; at the prompt the line is drawn
    // over by FreeCOM's own.
    const std::string hello = "hello\r\nworld\r\n";
    const std::string bell_commands = bell.console.substr(report_end + 2, bell.console.find(hello) + hello.size() - report_end - 2);
    const std::string nothing_commands = nothing.console.substr(0, nothing.console.find(hello) + hello.size());
    EXPECT_EQ(without(bell_commands, date_line), nothing_commands);
    if (c.ended_by_the_break) EXPECT_NE(nothing_commands.find("^C"), std::string::npos) << nothing_commands;
    for (const freedos::result *out : {&nothing, &bell})
        EXPECT_NE(out->console.find("Bad command or filename - \"CHO\"."), std::string::npos)
            << "the key after a break at the prompt is lost, with nothing installed or brkbell\n"
            << out->console;
}

INSTANTIATE_TEST_SUITE_P(fronts, BrkbellOnFreedos,
                         ::testing::Values(passed_on_case{&fronts[0], true}, passed_on_case{&fronts[1], false},
                                           passed_on_case{&fronts[2], true}),
                         [](const auto &info) { return std::string(info.param.front->name); });


// The two break programs, for the cases both meet alike.
struct program_case {
    const char *name, *file, *report;
    unsigned hz;
    bool passes_on;  // the kernel ends the program in front at its next call
};
const program_case programs[] = {
    {"brkwatch", "BRKWATCH.COM", "Installed successfully with id 0", 1600, false},
    {"brkbell", "BRKBELL.COM", "ID=0, 2D=", 1700, true}};

// Where the kernel ends the program in front by a break that went on,
// FreeCOM asks whether to end its batch too: "n".
void go_on_with_the_batch(freedos::run &r, const program_case &c, unsigned ms = 300) {
    if (c.passes_on) r.keys_after("(Yes/No/All)", ms, "n");
}
void PrintTo(const program_case &c, std::ostream *os) { *os << c.name; }

class BreakProgramOnFreedos : public freedos::test, public ::testing::WithParamInterface<program_case> {};

// A break while a program waits outside DOS with its standard output in a
// file on drive B:, a diskette: the line reaches the file, written once the
// keyboard interrupt has been acknowledged.  Written from inside it, the
// diskette's interrupt could not come: the machine stood for the disk's
// time-out (50 to 70 s), and the file stayed empty with its clusters taken.
// BRKSTEP's own text goes into the file at its end, where a break brkbell
// passed on ends it first (its INT 23h is DOS's again by then), as with
// nothing installed.
TEST_P(BreakProgramOnFreedos, ALineForAFileOnADisketteReachesItAndNothingStands) {
    const program_case &c = GetParam();
    freedos::run r(std::string(c.name) + "_into_a_file");
    r.program(c.file).program("BRKSTEP.COM").program("HELLO.COM").date("2000-01-01").timeout(40);
    r.command(c.file).command("BRKSTEP.COM n - 6 > F.TXT").keys_after(c.report, 1500, "Ctrl-Break");
    go_on_with_the_batch(r, c);
    r.command("HELLO.COM");
    const freedos::result out = r.go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();
    const std::string file = out.file("F.TXT");
    EXPECT_EQ(file.substr(0, date_line.size()), date_line) << "the line first: BRKSTEP's own text comes at its end\n"
                                                            << file;
    EXPECT_EQ(file.find("BRKSTEP: waiting\r\n") != std::string::npos, !c.passes_on) << file;
    EXPECT_NE(out.console.find("hello\r\nworld\r\n"), std::string::npos) << out.console;
}

// tickhorn installed first (so that the break's timer vector keeps it),
// then the break program, then KEYS waiting for a key inside DOS (InDOS
// set: the handler's wait follows the timer chip) while a break comes: the
// timer's ticks come through the tone's wait, so tickhorn's tones start
// every 108 ticks all along, before and after the break (one second lost to
// the clock would show as 126, brkbell's 100 ms as 110).  tickhorn at
// number 1 behind IDHOLD, which is unloaded again: brkbell, which shares
// tickhorn's signature, installs at the free 0 without meeting it.
TEST_P(BreakProgramOnFreedos, TheTimerTicksThroughTheTonesWaitAndATickBeeperKeepsItsRhythm) {
    const program_case &c = GetParam();
    freedos::run r(std::string(c.name) + "_ticks_through");
    r.program("TICKHORN.COM").program(c.file).program("KEYS.COM").program("IDHOLD.COM").date("2000-01-01").timeout(60);
    r.command("IDHOLD.COM").command("TICKHORN.COM").command("IDHOLD.COM").keys_after("terminate?", 300, "u");
    r.command(c.file).command("KEYS.COM").keys_after(c.report, 3000, "Ctrl-Break");
    // KEYS reads its "q", or the kernel ended it by the break passed on.
    if (c.passes_on) go_on_with_the_batch(r, c, 9000);
    else r.keys_after(date_line.substr(0, 10), 9000, "q");
    const freedos::result out = r.go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();
    const unsigned horn = test_support::divisor_of(2000), bell = test_support::divisor_of(c.hz);
    std::vector<double> starts;
    bool broke = false;
    for (const freedos::tone &t : out.tones()) {
        if (t.divisor == bell) broke = true;
        // A tone that starts while the speaker sounds already is a retune:
        // tickhorn's own start is one that follows a silence.
        if (t.divisor == horn && (starts.empty() || t.start_tick - starts.back() > 100)) starts.push_back(t.start_tick);
    }
    EXPECT_TRUE(broke) << "the break's tone sounded";
    ASSERT_GE(starts.size(), 3u) << "two periods, the break in one of them";
    for (size_t k = 1; k < starts.size(); ++k)
        EXPECT_NEAR(starts[k] - starts[k - 1], 108.0, freedos_timing::tick_error) << "tone " << k;
}

INSTANTIATE_TEST_SUITE_P(programs, BreakProgramOnFreedos, ::testing::ValuesIn(programs),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
