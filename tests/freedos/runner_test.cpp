// The FreeDOS runner itself: what comes out of a run (each command's text and
// exit code, the screen, the tones of the trace), keys by time and after a
// text, at FreeCOM's prompt too, and how a run ends (its exit statuses, and
// nothing left behind when it is stopped early).
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "freedos/freedos_test.h"
#include "tests/freedos/freedos_timing.h"

namespace {

using namespace freedos_timing;
using FreedosRunner = freedos::test;

// BIOSTEXT.COM: "through DOS" with DOS function 40h, then "through the
// BIOS" with INT 10h function 0Eh, no line end after it.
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

// Each command's text is its screen up to the cursor, whichever way it was
// written; its exit code is its ERRORLEVEL, which passes on to the next
// command as DOS has it (the runner's marks between them keep it).
TEST_F(FreedosRunner, EachCommandHasItsScreenTextAndExitCode) {
    freedos::run r("output");
    r.write("BIOSTEXT.COM", bios_text).program("HELLO.COM");
    r.command("BIOSTEXT.COM").command("HELLO.COM").command("IF ERRORLEVEL 7 ECHO seven");
    const freedos::result out = r.go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();
    EXPECT_EQ(out.console, "through DOS\r\nthrough the BIOS"
                           "hello\r\nworld\r\n"
                           "seven\r\n");
    ASSERT_EQ(out.commands.size(), 3u);
    const int codes[] = {0, 7, 7};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(out.commands[k].ended && out.commands[k].found) << k;
        EXPECT_EQ(out.commands[k].exit_code, codes[k]) << out.commands[k].line;
    }
    EXPECT_EQ(out.screen, "seven\n");
}

// A program that is not there ends the run with its own status and a line
// that names the command; the commands after it still run.
TEST_F(FreedosRunner, AMissingProgramIsNamedAndGivesItsStatus) {
    freedos::run r("missing");
    r.program("HELLO.COM").command("HELLO.COM").command("NOPE.COM").command("HELLO.COM");
    const freedos::result out = r.go();
    EXPECT_EQ(out.status, freedos::not_found) << out.describe();
    EXPECT_NE(out.errors.find("command 2, \"NOPE.COM\": Bad command or filename - \"NOPE.COM\"."), std::string::npos)
        << out.errors;
    ASSERT_EQ(out.commands.size(), 3u);
    EXPECT_FALSE(out.commands[1].found);
    EXPECT_TRUE(out.commands[2].ended && out.commands[2].found);
    EXPECT_EQ(out.commands[2].exit_code, 7);
}

// The date of the machine is the one asked for, or the bench's default.
// TDATE.COM prints the DOS date as DD.MM.YYYY.
TEST_F(FreedosRunner, TheDosDateIsTheOneAskedForOrTheBenchsDefault) {
    const struct {
        const char *asked;  // null: the default
        const char *shown;
    } cases[] = {{nullptr, "15.03.2024"}, {"2000-02-29", "29.02.2000"}};
    for (const auto &c : cases) {
        freedos::run r(c.asked ? c.asked : "default_date");
        r.program("TDATE.COM").command("TDATE.COM");
        if (c.asked) r.date(c.asked);
        const freedos::result out = r.go();
        ASSERT_EQ(out.status, freedos::ok) << out.describe();
        EXPECT_EQ(out.console, std::string(c.shown) + "\r\n") << (c.asked ? c.asked : "default");
    }
}

// Key names become the keys a program reads: KEYS.COM prints the code of
// each getch in hex (an extended key as 00 and its scan code) until "q".  The
// first key by time, the rest once its code shows on the screen.
TEST_F(FreedosRunner, KeysTypedByTimeAndAfterATextArriveAsNamed) {
    freedos::run r("keys");
    r.program("KEYS.COM").command("KEYS.COM").keys_at(500, "a");
    r.keys_after("61", 200, "Z,7,?,<,Comma,Enter,Esc,Space,Tab,Backspace,F1,Up,Ctrl-A,Alt-X,Ctrl-C,q");
    const freedos::result out = r.go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();
    EXPECT_EQ(out.console, "61 5A 37 3F 3C 2C 0D 1B 20 09 08 00 3B 00 48 01 00 2D 03 71\r\n");
}

// Ctrl-Break (Ctrl+Pause) goes through the BIOS's keyboard interrupt to
// INT 1Bh, leaves the empty key behind and makes DOS raise INT 23h at the next
// console write; a Ctrl-C is the key 03h, and one that BRKSEEN takes out of
// the BIOS's buffer itself never reaches DOS.
TEST_F(FreedosRunner, CtrlBreakReachesInt1BhAndCtrlCIsAKey) {
    freedos::run r("break_keys");
    r.program("BRKSEEN.COM");
    r.command("BRKSEEN.COM").keys_after("BRKSEEN: waiting", 300, "Ctrl-Break");
    r.command("BRKSEEN.COM").keys_after("BRKSEEN: waiting", 300, "Ctrl-C");
    const freedos::result out = r.go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();
    EXPECT_EQ(out.console,
              "BRKSEEN: waiting\r\n^C\r\nBRKSEEN: done\r\n"
              "INT 1Bh 1, INT 23h 1, Ctrl-C keys 0, empty keys 1, other keys 0\r\n"
              "BRKSEEN: waiting\r\nBRKSEEN: done\r\n"
              "INT 1Bh 0, INT 23h 0, Ctrl-C keys 1, empty keys 0, other keys 0\r\n");
}

// tickhorn's tones as the trace of the port writes has them: 36 ticks on at
// divisor 596 (2002 Hz), 72 ticks off, whole ticks of the machine's timer.
// The vector table read as the run ends holds the INT 2Dh and INT 08h
// handlers tickhorn reported installing.
TEST_F(FreedosRunner, TickhornsTonesComeFromTheTraceInTicks) {
    freedos::run r("tickhorn");
    r.program("TICKHORN.COM").program("WAITSEC.COM").command("TICKHORN.COM").command("WAITSEC.COM 7");
    r.memory(0, 1024);
    const freedos::result out = r.go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();
    std::smatch reported;
    const std::string joined = std::regex_replace(out.console, std::regex("\r\n"), "");
    ASSERT_TRUE(std::regex_search(joined, reported, std::regex("vector addr ([0-9A-F]{4}:[0-9A-F]{4}), ([0-9A-F]{4}:[0-9A-F]{4})")))
        << out.console;
    const std::string ivt = out.memory(0);
    ASSERT_EQ(ivt.size(), 1024u);
    const auto vector = [&](unsigned n) {
        const auto word = [&](unsigned at) { return unsigned((uint8_t)ivt[at]) | unsigned((uint8_t)ivt[at + 1]) << 8; };
        char text[10];
        std::snprintf(text, sizeof text, "%04X:%04X", word(n * 4 + 2), word(n * 4));
        return std::string(text);
    };
    EXPECT_EQ(vector(0x2D), reported[1].str());
    EXPECT_EQ(vector(0x08), reported[2].str());
    const auto tones = out.tones();
    ASSERT_GE(tones.size(), 2u) << out.describe();
    for (size_t k = 0; k + 1 < tones.size(); ++k) {
        // The first tone, switched on at the first tick after the
        // installation, may start late within that tick (freedos_timing.h).
        const double error = k == 0 ? rhythm_error_ticks : tick_error;
        EXPECT_EQ(tones[k].divisor, 596u) << k;
        EXPECT_NEAR(tones[k].length_ticks, 36, error) << k;
        EXPECT_NEAR(tones[k + 1].start_tick - (tones[k].start_tick + tones[k].length_ticks), 72, tick_error) << k;
        EXPECT_NEAR(tones[k].length_ms, 36 * tick_ms, error * tick_ms) << k;
    }
    EXPECT_NEAR(tones[0].frequency_hz, played_hz(2000), 0.01);
}

// Keys typed MS after a text reach the program MS after it wrote the text,
// by the program's own timer, and each tone that sounds while a key is
// awaited is as long in the trace as the program timed it.  KEYTIME.COM
// times four keys, each while a tone sounds.
TEST_F(FreedosRunner, KeysComeOnTimeAndTonesAreAsLongAsTheProgramTimedThem) {
    constexpr unsigned rounds = 4, key_ms = 300;
    freedos::run r("key_time");
    r.program("KEYTIME.COM").command("KEYTIME.COM");
    for (unsigned n = 1; n <= rounds; ++n) r.keys_after("mark " + std::to_string(n), key_ms, "a");
    const freedos::result out = r.go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();

    std::vector<double> waited;
    const std::regex key_line("key [0-9] after ([0-9]+) ms\r\n");
    for (auto it = std::sregex_iterator(out.console.begin(), out.console.end(), key_line); it != std::sregex_iterator();
         ++it)
        waited.push_back(std::stod((*it)[1]));
    ASSERT_EQ(waited.size(), rounds) << out.console;
    const auto tones = out.tones();
    ASSERT_EQ(tones.size(), rounds);
    for (unsigned k = 0; k < rounds; ++k) {
        EXPECT_NEAR(waited[k], key_ms, key_error_ms) << "key " << k + 1;
        EXPECT_NEAR(tones[k].length_ms, waited[k], timer_error_ms) << "tone " << k + 1;
        EXPECT_NEAR(tones[k].frequency_hz, played_hz(1000), 0.01) << "tone " << k + 1;
    }
    std::printf("keys after %.0f, %.0f, %.0f, %.0f ms; tones %.1f, %.1f, %.1f, %.1f ms\n", waited[0], waited[1],
                waited[2], waited[3], tones[0].length_ms, tones[1].length_ms, tones[2].length_ms, tones[3].length_ms);
}

// At FreeCOM's prompt after the commands: a Ctrl-Break shows as ^C at once;
// DOS acts on it when the next key comes, which it throws away with the rest
// of the keyboard's buffer, and FreeCOM writes its prompt again over the
// same row; a command typed after that runs.
TEST_F(FreedosRunner, KeysAtThePromptAfterTheCommands) {
    const struct {
        const char *name;
        std::vector<std::pair<unsigned, const char *>> keys;
        const char *until;  // null: the screen settles
        const char *screen;
    } cases[] = {
        {"break_shows", {{300, "Ctrl-Break"}}, "^C", "B:\\>^C\n"},
        {"break_then_echo",
         {{300, "Ctrl-Break"}, {500, "x"}, {300, "e,c,h,o,Space,h,i,Enter"}},
         nullptr,
         "B:\\>echo hi\nhi\n\nB:\\>\n"},
    };
    for (const auto &c : cases) {
        freedos::run r(c.name);
        r.program("HELLO.COM").command("HELLO.COM");
        for (const auto &[ms, keys] : c.keys) r.prompt_keys(ms, keys);
        if (c.until) r.until(c.until);
        const freedos::result out = r.go();
        ASSERT_EQ(out.status, freedos::ok) << c.name << "\n" << out.describe();
        EXPECT_EQ(out.screen, c.screen) << c.name;
        EXPECT_EQ(out.console.rfind("hello\r\nworld\r\n", 0), 0u) << c.name << "\n" << out.console;
    }
}

TEST_F(FreedosRunner, EachWayARunEndsHasItsOwnStatus) {
    const std::string work = FREEDOS_WORK_DIR;
    std::system(("mkdir -p '" + work + "' && head -c 1474560 /dev/zero > '" + work + "/ZEROS.IMG'").c_str());
    std::system(("mformat -C -i '" + work + "/BLANK.IMG' -f 1440 :: 2>/dev/null >/dev/null || true").c_str());
    const struct {
        const char *name;
        void (*setup)(freedos::run &);
        const char *image;  // FREEDOS_IMAGE for the run: "" unset, null as it is
        int status;
        const char *message;  // part of what the runner says
    } cases[] = {
        {"timeout", [](freedos::run &r) { r.program("KEYS.COM").command("KEYS.COM").timeout(6); }, nullptr,
         freedos::timed_out, "did not end within 6 s (command 1 was running)"},
        {"text_never_shown",
         [](freedos::run &r) { r.program("HELLO.COM").command("HELLO.COM").keys_after("goodbye", 0, "q"); }, nullptr,
         freedos::keys_left, "before \"goodbye\" showed on the screen"},
        {"missing_file", [](freedos::run &r) { r.program("/nonexistent/NOPE.COM").command("NOPE.COM"); }, nullptr,
         freedos::bad_arguments, "no such file: /nonexistent/NOPE.COM"},
        {"long_name", [](freedos::run &r) { r.write("LONGNAME123.COM", "x").command("X"); }, nullptr,
         freedos::bad_arguments, "not a DOS file name (8.3 each part): LONGNAME123.COM"},
        {"unknown_key", [](freedos::run &r) { r.program("HELLO.COM").command("HELLO.COM").keys_at(0, "Hyper-X"); },
         nullptr, freedos::bad_arguments, "unknown key name \"Hyper-X\""},
        {"impossible_date", [](freedos::run &r) { r.program("HELLO.COM").command("HELLO.COM").date("2001-02-29"); },
         nullptr, freedos::bad_arguments, "--date wants a date YYYY-MM-DD from 1980 to 2099"},
        {"no_image", [](freedos::run &r) { r.command("VER"); }, "", freedos::bad_arguments,
         "no FreeDOS boot floppy: set FREEDOS_IMAGE=path to one, or give --image PATH"},
        {"no_dos_floppy", [](freedos::run &r) { r.command("VER"); }, FREEDOS_WORK_DIR "/ZEROS.IMG",
         freedos::bad_arguments, "is not a DOS floppy that takes files"},
        {"not_bootable", [](freedos::run &r) { r.command("VER").timeout(8); }, FREEDOS_WORK_DIR "/BLANK.IMG",
         freedos::did_not_start, "FreeDOS did not come to the first command"},
    };
    const std::string image = freedos::image();
    for (const auto &c : cases) {
        freedos::run r(c.name);
        c.setup(r);
        if (c.image) setenv("FREEDOS_IMAGE", c.image, 1);
        if (c.image && !*c.image) unsetenv("FREEDOS_IMAGE");
        const freedos::result out = r.go();
        setenv("FREEDOS_IMAGE", image.c_str(), 1);
        EXPECT_EQ(out.status, c.status) << c.name << "\n" << out.describe();
        EXPECT_NE(out.errors.find(c.message), std::string::npos) << c.name << "\n" << out.errors;
    }
}

std::string run_shell(const std::string &command, int &status) {
    const std::string file = std::string(FREEDOS_WORK_DIR) + "/shell.txt";
    std::system(("mkdir -p '" FREEDOS_WORK_DIR "'"));
    const int raw = std::system((command + " > '" + file + "' 2>&1").c_str());
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST_F(FreedosRunner, HelpExitsZeroAndBadArgumentsExitTwoWithTheUsageLine) {
    int status = 0;
    const std::string help = run_shell("'" FREEDOS_RUN "' --help", status);
    EXPECT_EQ(status, 0);
    for (const char *part : {"--image", "--drive", "--file", "--out", "--keys", "--keys-after", "--prompt-keys",
                             "--until", "--settle", "--console", "--screen", "--codes", "--tones", "--wav", "--timeout",
                             "--date", "--icount", "Ctrl-Break", "Ctrl-A..Ctrl-Z", "scrolled off", "124"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    for (const char *args : {"--frobnicate HELLO.COM", "--timeout -5 HELLO.COM", "--icount 11 HELLO.COM", ""}) {
        const std::string said = run_shell("'" FREEDOS_RUN "' " + std::string(args), status);
        EXPECT_EQ(status, 2) << args;
        EXPECT_NE(said.find("(freedos-run --help for the options)"), std::string::npos) << args << "\n" << said;
    }
}

// The processes whose working folder lies under `dir`: QEMU runs in the
// run's temporary folder.
std::vector<std::string> processes_in(const std::string &dir) {
    std::vector<std::string> found;
    DIR *proc = opendir("/proc");
    while (dirent *e = proc ? readdir(proc) : nullptr) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        char cwd[4096];
        const ssize_t n = readlink(("/proc/" + std::string(e->d_name) + "/cwd").c_str(), cwd, sizeof cwd - 1);
        if (n > 0 && std::string(cwd, n).rfind(dir, 0) == 0) found.push_back(e->d_name);
    }
    if (proc) closedir(proc);
    return found;
}

// Stopped by Ctrl-C (SIGINT) while the machine runs, or by a reader of its
// standard output that has gone (SIGPIPE), the runner leaves no temporary
// folder behind and no QEMU.
TEST_F(FreedosRunner, NothingIsLeftBehindWhenTheRunIsStoppedEarly) {
    const std::string base = std::string(FREEDOS_WORK_DIR) + "/stopped";
    for (const char *how : {"sigint", "sigpipe"}) {
        const std::string tmp = base + "/" + how;
        std::system(("rm -rf '" + tmp + "' && mkdir -p '" + tmp + "'").c_str());
        freedos::run setup(std::string("stopped_") + how);
        setup.program("HELLO.COM").program("KEYS.COM");
        const std::string drive = std::string(FREEDOS_WORK_DIR) + "/stopped_" + how + "/b";
        const std::string run = "'" FREEDOS_RUN "' --timeout 60 --drive '" + drive + "' HELLO.COM KEYS.COM";
        int status = -1;
        if (std::string(how) == "sigpipe") {
            // The reader is gone before the first command's text comes.
            run_shell("TMPDIR='" + tmp + "' bash -c \"set -o pipefail; " + run + " | true\"", status);
            EXPECT_EQ(status, 141) << how;
        } else {
            const pid_t pid = fork();
            if (pid == 0) {
                setenv("TMPDIR", tmp.c_str(), 1);
                execl("/bin/sh", "sh", "-c", ("exec " + run + " > /dev/null 2>&1").c_str(), (char *)nullptr);
                _exit(127);
            }
            // Until the machine has come as far as the first command's text.
            bool up = false;
            for (int k = 0; k < 400 && !up; ++k) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                up = !processes_in(tmp).empty();
            }
            EXPECT_TRUE(up) << "QEMU never started";
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            kill(pid, SIGINT);
            int raw = 0;
            waitpid(pid, &raw, 0);
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            EXPECT_EQ(status, 130) << how;
        }
        DIR *d = opendir(tmp.c_str());
        std::vector<std::string> left;
        while (dirent *e = d ? readdir(d) : nullptr)
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") left.push_back(e->d_name);
        if (d) closedir(d);
        EXPECT_TRUE(left.empty()) << how << ": left in TMPDIR: " << (left.empty() ? "" : left[0]);
        EXPECT_TRUE(processes_in(tmp).empty()) << how << ": a process still runs in the run's folder";
    }
}

}  // namespace
