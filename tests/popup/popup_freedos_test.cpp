// HOTLOG on FreeDOS, a real DOS kernel on a real PC BIOS, one story a run:
// the hot key while a program runs without DOS (the tick does the work:
// the program's own extended error, DTA, PSP and INT 24h come back) and
// while a program waits for a key inside DOS with keys typed around it
// (they arrive in order, the hot key itself never); at FreeCOM's prompt;
// while a program writes a large file (it comes out whole); five quick hot
// keys (five lines, in order, none twice); the log on a drive that is not
// ready (the work fails, nothing written, the program in front sees
// nothing, the next hot key writes).  Each ends with the unload's count.
// And NOTREADY: what the kernel does with a drive that is not ready and
// with 5D0Ah's PSP field, which the bench follows (popup_bench_test.cpp).
#include <functional>
#include <regex>

#include "freedos/freedos_test.h"
#include "tests/popup/hotlog_checks.h"
#include "tests/popup/notready_cases.h"

namespace {

const std::string hot_key = "Ctrl-Alt-L";
const std::string untouched = "error 6, DTA kept, PSP kept, INT 24h kept and not called\r\n";

// A log line of the machine's first minute (its clock starts at 00:00:00),
// with the row `row` (a regex).
std::string log_line(const std::string &row) { return "2024-03-15 00:00:[0-5][0-9] " + row + "\r\n"; }

struct story {
    const char *name;
    std::vector<std::string> options;             // of the runner
    std::function<void(freedos::run &)> between;  // commands and keys between HOTLOG's installation and its unload
    bool unload_at_the_prompt;                    // else by a command of its own
    std::string console;                          // what the programs in front printed, in a row
    std::string log;                              // HOTLOG.TXT: a regex
    unsigned lines;                               // the unload's count
};

const std::string five_rows = log_line("61") + log_line("61 62") + log_line("61 62 63") + log_line("61 62 63 64") +
                              log_line("61 62 63 64 65");

const story stories[] = {
    {"keys_around_it_and_a_program_without_dos", {},
     [](freedos::run &r) {
         r.command("POPPREY.COM SPIN 60").keys_after("HOTLOG.TXT", 1500, hot_key);
         r.command("KEYS.COM").keys_after("not called", 2000, "a,b," + hot_key + ",c,q");
     },
     false, untouched + "61 62 63 71", log_line("") + log_line("61 62"), 2},
    // The row of the prompt, where the cursor was.
    {"at_the_prompt", {},
     [](freedos::run &r) { r.prompt_keys(1000, hot_key).prompt_keys(1000, "h,o,t,l,o,g,Enter"); }, true, "",
     log_line("B:\\\\>"), 1},
    // 4096 writes of 64 bytes, some three seconds of the machine's time,
    // with the cursor's row "writing BIG.DAT" until they are done.
    {"while_a_program_writes_a_large_file", {},
     [](freedos::run &r) { r.command("POPPREY.COM WRITE 4096").keys_after("writing BIG.DAT", 300, hot_key); }, false,
     "writing BIG.DAT\r\n" + untouched, log_line("writing BIG.DAT"), 1},
    {"five_quick_hot_keys", {},
     [](freedos::run &r) {
         r.command("KEYS.COM").keys_after("HOTLOG.TXT", 1500,
                                          "a," + hot_key + ",b," + hot_key + ",c," + hot_key + ",d," + hot_key + ",e," +
                                              hot_key + ",q");
     },
     false, "61 62 63 64 65 71", five_rows, 5},
    // B: has no diskette: POPPREY makes it current for its spin, and the
    // work's open there fails.  Back on A:, the next hot key writes.
    {"log_on_a_drive_that_is_not_ready", {"--no-floppy-b"},
     [](freedos::run &r) {
         r.command("POPPREY.COM DRIVE B 60").keys_after("HOTLOG.TXT", 1500, hot_key);
         r.command("KEYS.COM").keys_after("not called", 1500, "a," + hot_key + ",q");
     },
     false, untouched + "61 71", log_line("61"), 1},
};

class HotlogInFreedos : public freedos::test, public ::testing::WithParamInterface<story> {};

TEST_P(HotlogInFreedos, WritesItsLinesAndLeavesTheProgramInFrontAsItWas) {
    const story &s = GetParam();
    freedos::run r(s.name);
    r.program("HOTLOG.COM").program("POPPREY.COM").program("KEYS.COM").timeout(90);
    if (!s.options.empty()) r.option(s.options);
    r.command("HOTLOG.COM");
    s.between(r);
    if (s.unload_at_the_prompt) r.prompt_keys(1500, "u").until("Unloaded");
    else r.command("HOTLOG.COM").keys_after("any other key", 1000, "u");
    const freedos::result out = r.go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();
    EXPECT_NE(out.console.find("Ctrl-Alt-L writes the cursor's screen row to HOTLOG.TXT\r\n" + s.console),
              std::string::npos)
        << out.console;
    hotlog_checks::expect_unload_count(out.console, s.lines);
    hotlog_checks::expect_log(out.file("HOTLOG.TXT"), s.log);
    if (std::string(s.name).find("large_file") != std::string::npos)
        hotlog_checks::expect_large_file(out.file("BIG.DAT"), 4096);
}

INSTANTIATE_TEST_SUITE_P(stories, HotlogInFreedos, ::testing::ValuesIn(stories),
                         [](const auto &info) { return std::string(info.param.name); });

// NOTREADY with B: empty, each case: the lines the bench prints for A:
// (SeaBIOS reports the empty drive as a general failure, 0Ch).
using NotreadyInFreedos = freedos::test;

TEST_F(NotreadyInFreedos, ADriveNotReadyAnd5D0AhAsTheBenchTakesThem) {
    freedos::run r("notready");
    r.program("NOTREADY.COM").option({"--no-floppy-b"});
    std::string expected;
    for (const notready_case::expected &c : notready_case::cases) {
        r.command(std::string("NOTREADY.COM B ") + c.answers);
        expected += c.lines('B', 0x0C);
    }
    const freedos::result out = r.go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();
    EXPECT_EQ(out.console, expected);
}

}  // namespace
