// The DOSBox-X runner itself: what comes out of a run (console, screen) and
// how a run ends (its exit statuses), with programs small enough to be
// written here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sys/wait.h>

#include "dosbox-x/dosbox_x.h"
#include "tests/support/dosbox_x_timing.h"

namespace {

using namespace dosbox_x_timing;

// BIOSTEXT.COM: "through DOS" with DOS function 40h, then "through the
// BIOS" with INT 10h function 0Eh.
//   B4 40 BB 01 00 B9 0D 00 BA 23 01 CD 21   write 13 bytes at 0123h to handle 1
//   BE 30 01                                 si = 0130h
//   AC 08 C0 74 09                           next: lodsb; or al, al; jz done
//   B4 0E BB 07 00 CD 10 EB F2               teletype al; jmp next
//   B8 00 4C CD 21                           done: exit 0
const std::string bios_text =
    std::string("\xB4\x40\xBB\x01\x00\xB9\x0D\x00\xBA\x23\x01\xCD\x21\xBE\x30\x01\xAC\x08\xC0\x74\x09"
                "\xB4\x0E\xBB\x07\x00\xCD\x10\xEB\xF2\xB8\x00\x4C\xCD\x21",
                35) +
    "through DOS\r\nthrough the BIOS" + std::string(1, '\0');

TEST(DosboxXRunner, ConsoleHasWhatWentThroughDosAndTheScreenAllThatShows) {
    dosbox_x::run r("output");
    r.write("BIOSTEXT.COM", bios_text).command("BIOSTEXT.COM");
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();
    EXPECT_EQ(out.console, "through DOS\r\n");
    EXPECT_EQ(out.screen.rfind("through DOS\nthrough the BIOS", 0), 0u) << out.screen;
}

// Key names become the keys a program reads: KEYS.COM prints the code of
// each getch in hex (an extended key as 00 and its scan code) until "q".
TEST(DosboxXRunner, KeysTypedAtATimeArriveAsNamed) {
    dosbox_x::run r("keys");
    r.program("KEYS.COM").command("KEYS.COM").keys_at(1000, "a,Z,7,?,Comma,Enter,Esc,Space,Tab,Backspace,F1,Ctrl-A,q");
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();
    EXPECT_EQ(out.console, "61 5A 37 3F 2C 0D 1B 20 09 08 00 3B 01 71 \r\n");
}

// The DOS date is the one asked for, or the bench's default, not the
// emulator's own clock (which gives 24.07.1998 on every run).  TDATE.COM
// prints it as DD.MM.YYYY; DATE runs in the same machine after it.
TEST(DosboxXRunner, TheDosDateIsTheOneAskedForOrTheBenchsDefault) {
    const struct {
        const char *asked;  // null: the default
        const char *shown;
    } cases[] = {{nullptr, "15.03.2024"}, {"2000-02-29", "29.02.2000"}};
    for (const auto &c : cases) {
        dosbox_x::run r(c.asked ? c.asked : "default_date");
        r.program("TDATE.COM").command("TDATE.COM");
        if (c.asked) r.date(c.asked);
        const dosbox_x::result out = r.go();
        ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();
        EXPECT_EQ(out.console, std::string(c.shown) + "\r\n") << (c.asked ? c.asked : "default");
    }
}

// Keys typed MS after a text reach the program MS after it wrote the text,
// by the program's own timer, also when the text came while the group
// before was still being typed; and the tone that sounds while each key is
// awaited is recorded as long as the program timed it.  Also on a machine
// that holds the emulator back now and then (DOSBOX_X_RUN_HOLDUPS): its
// clock waits, instead of jumping ahead and tearing the sound into pieces
// tens of milliseconds apart (the holes of under a millisecond the
// recording leaves now and then are joined, joined_pieces).  KEYTIME.COM
// times four keys, each while a tone sounds, and leaves a silence far
// longer than torn_gap_ms between them.
TEST(DosboxXRunner, KeysComeOnTimeAndTonesAreWholeAlsoWhenTheHostHoldsTheEmulatorBack) {
    constexpr unsigned rounds = 4, key_ms = 300;
    for (const char *holdups : {"", "40"}) {
        dosbox_x::run r(std::string("key_time") + holdups);
        r.program("KEYTIME.COM").command("KEYTIME.COM").record();
        for (unsigned n = 1; n <= rounds; ++n) r.keys_after("mark " + std::to_string(n), key_ms, "a");
        setenv("DOSBOX_X_RUN_HOLDUPS", holdups, 1);
        const dosbox_x::result out = r.go();
        unsetenv("DOSBOX_X_RUN_HOLDUPS");
        ASSERT_EQ(out.status, dosbox_x::ok) << holdups << "\n" << out.describe();

        std::vector<double> waited;
        const std::regex key_line("key [0-9] after ([0-9]+) ms\r\n");
        for (auto it = std::sregex_iterator(out.console.begin(), out.console.end(), key_line);
             it != std::sregex_iterator(); ++it)
            waited.push_back(std::stod((*it)[1]));
        ASSERT_EQ(waited.size(), rounds) << holdups << "\n" << out.console;
        const auto tones = joined_pieces(out.tones());
        ASSERT_EQ(tones.size(), rounds) << holdups << ": one whole tone a key";
        for (unsigned k = 0; k < rounds; ++k) {
            EXPECT_NEAR(waited[k], key_ms, key_error_ms) << holdups << ": key " << k + 1;
            EXPECT_NEAR(tones[k].length_ms, waited[k], timer_error_ms) << holdups << ": tone " << k + 1;
            EXPECT_NEAR(tones[k].frequency_hz, played_hz(1000), hz_error) << holdups << ": tone " << k + 1;
        }
        std::printf("%s: keys after %.0f, %.0f, %.0f, %.0f ms; tones %.1f, %.1f, %.1f, %.1f ms\n",
                    *holdups ? "held back 40 ms in 100" : "as it runs", waited[0], waited[1], waited[2], waited[3],
                    tones[0].length_ms, tones[1].length_ms, tones[2].length_ms, tones[3].length_ms);
    }
}

TEST(DosboxXRunner, EachWayARunEndsHasItsOwnStatus) {
    const struct {
        const char *name;
        void (*setup)(dosbox_x::run &);
        int status;
        const char *message;  // part of what the runner says
    } cases[] = {
        {"timeout", [](dosbox_x::run &r) { r.program("KEYS.COM").command("KEYS.COM").timeout(4); },
         dosbox_x::timed_out, "did not end within 4 s"},
        {"text_never_shown",
         [](dosbox_x::run &r) { r.program("HELLO.COM").command("HELLO.COM").keys_after("goodbye", 0, "q"); },
         dosbox_x::keys_left, "before \"goodbye\" appeared"},
        {"missing_file", [](dosbox_x::run &r) { r.program("/nonexistent/NOPE.COM").command("NOPE.COM"); },
         dosbox_x::bad_arguments, "no such file: /nonexistent/NOPE.COM"},
        {"unknown_key", [](dosbox_x::run &r) { r.program("HELLO.COM").command("HELLO.COM").keys_at(0, "Hyper-X"); },
         dosbox_x::bad_arguments, "unknown key name \"Hyper-X\""},
        {"impossible_date", [](dosbox_x::run &r) { r.program("HELLO.COM").command("HELLO.COM").date("2001-02-29"); },
         dosbox_x::bad_arguments, "--date wants a date YYYY-MM-DD from 1980 to 2099"},
        {"unknown_cpu", [](dosbox_x::run &r) { r.program("HELLO.COM").command("HELLO.COM").cpu("z80"); },
         dosbox_x::bad_arguments, "unknown processor type \"z80\""},
    };
    for (const auto &c : cases) {
        dosbox_x::run r(c.name);
        c.setup(r);
        const dosbox_x::result out = r.go();
        EXPECT_EQ(out.status, c.status) << c.name << "\n" << out.describe();
        EXPECT_NE(out.errors.find(c.message), std::string::npos) << c.name << "\n" << out.errors;
    }
}

TEST(DosboxXRunner, HelpListsTheOptionsKeyNamesAndExitStatuses) {
    const std::string text_file = std::string(DOSBOX_X_WORK_DIR) + "/help.txt";
    std::system("mkdir -p '" DOSBOX_X_WORK_DIR "'");
    const int raw = std::system(("'" DOSBOX_X_RUN "' --help > '" + text_file + "'").c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    std::ifstream in(text_file);
    const std::string help((std::istreambuf_iterator<char>(in)), {});
    for (const char *part : {"--drive", "--file", "--out", "--keys", "--keys-after", "--console", "--screen", "--wav",
                             "--timeout", "--cpu", "--date", "Ctrl-Break", "Ctrl-A..Ctrl-Z", "124"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

// A try that dies, or shows no console output at all, is run once more; a
// second failure ends the run.  DOSBOX_X_RUN_FAULT makes the first tries
// fail so.
TEST(DosboxXRunner, AFailedTryIsRunOnceMoreAndASecondFailureEndsTheRun) {
    const struct {
        const char *fault;
        int status;
    } cases[] = {{"die:1", dosbox_x::ok}, {"silent:2", dosbox_x::did_not_start}};
    for (const auto &c : cases) {
        dosbox_x::run r(std::string("fault_") + c.fault[0]);
        r.program("HELLO.COM").command("HELLO.COM");
        setenv("DOSBOX_X_RUN_FAULT", c.fault, 1);
        const dosbox_x::result out = r.go();
        unsetenv("DOSBOX_X_RUN_FAULT");
        EXPECT_EQ(out.status, c.status) << c.fault << "\n" << out.describe();
        EXPECT_NE(out.errors.find("running it once more"), std::string::npos) << c.fault << "\n" << out.errors;
        if (c.status == dosbox_x::ok) EXPECT_EQ(out.console, "hello\r\nworld\r\n") << c.fault;
    }
}

}  // namespace

// A tone torn by the recording is one tone again; two tones of one frequency
// a real silence apart, or of two frequencies, stay two.
TEST(DosboxXRunner, PiecesOfATornToneAreJoinedAndDistinctTonesAreNot) {
    using tonecap::tone;
    struct row {
        std::vector<tone> in;
        std::vector<tone> out;
    };
    const std::vector<row> rows = {
        {{{5010.4, 915.2, 1601.6}, {5926.1, 18.8, 1601.4}}, {{5010.4, 934.5, 1601.6}}},
        {{{1000, 500, 1601.6}, {1520, 500, 1601.6}}, {{1000, 500, 1601.6}, {1520, 500, 1601.6}}},
        {{{1000, 500, 1601.6}, {1500.5, 500, 1703.4}}, {{1000, 500, 1601.6}, {1500.5, 500, 1703.4}}},
    };
    for (const row &r : rows) {
        const auto got = joined_pieces(r.in);
        ASSERT_EQ(got.size(), r.out.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].start_ms, r.out[k].start_ms, 0.01);
            EXPECT_NEAR(got[k].length_ms, r.out[k].length_ms, 0.01);
            EXPECT_NEAR(got[k].frequency_hz, r.out[k].frequency_hz, 0.01);
        }
    }
}
