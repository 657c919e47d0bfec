// HOTLOG in DOSBox-X, one story a run, as on FreeDOS: the hot key while a
// program runs without DOS and while one waits for a key with keys around
// it; while a shell waits at its prompt (DOSBox-X's own, started as
// COMMAND.COM: the runner's commands come from its AUTOEXEC, with no
// prompt between them); while a program writes a large file.  Each ends
// with the unload's count.  DOSBox-X's DOS has no function 5D0Ah (it logs
// "DOS:5D:Unsupported subfunction A"), so there the program in front finds
// the work's last error (2, HOTLOG.TXT not found before it was made) in
// place of its own: its DTA, PSP and INT 24h come back.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "dosbox-x/dosbox_x.h"
#include "tests/popup/hotlog_checks.h"

namespace {

const std::string hot_key = "Ctrl-Alt-L";
const std::string untouched = "DTA kept, PSP kept, INT 24h kept and not called\r\n";

// A log line (DOSBox-X's clock is the host's) with the row `row`, a regex.
std::string log_line(const std::string &row) { return "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} " + row + "\r\n"; }

struct story {
    const char *name;
    std::function<void(dosbox_x::run &)> between;  // commands and keys between the installation and the unload
    std::string console;                           // what the programs in front printed, in a row
    std::string log;                               // HOTLOG.TXT: a regex
    unsigned lines;                                // the unload's count
};

const story stories[] = {
    {"keys_around_it_and_a_program_without_dos",
     [](dosbox_x::run &r) {
         r.command("POPPREY.COM SPIN 60").keys_after("HOTLOG.TXT", 1500, hot_key);
         r.command("KEYS.COM").keys_after("not called", 1500, "a,b," + hot_key + ",c,q");
     },
     untouched + "61 62 63 71 \r\n", log_line("") + log_line("61 62"), 2},
    // The row of the prompt; "exit" a while after the hot key.
    {"at_a_shell_s_prompt",
     [](dosbox_x::run &r) {
         r.command("COMMAND.COM").keys_after("HOTLOG.TXT", 1500, hot_key).keys_at(3000, "e,x,i,t,Enter");
     },
     "", log_line("C:\\\\>"), 1},
    // 16384 writes of 64 bytes: about two seconds, the cursor's row
    // "writing BIG.DAT" until they are done.
    {"while_a_program_writes_a_large_file",
     [](dosbox_x::run &r) { r.command("POPPREY.COM WRITE 16384").keys_after("HOTLOG.TXT", 700, hot_key); },
     "writing BIG.DAT\r\nerror 6, " + untouched, log_line("writing BIG.DAT"), 1},
};

class HotlogInDosboxX : public ::testing::TestWithParam<story> {};

TEST_P(HotlogInDosboxX, WritesItsLinesAndLeavesTheProgramInFrontAsItWas) {
    const story &s = GetParam();
    dosbox_x::run r(s.name);
    r.program("HOTLOG.COM").program("POPPREY.COM").program("KEYS.COM");
    r.command("HOTLOG.COM");
    s.between(r);
    r.command("HOTLOG.COM").keys_after("any other key", 1000, "u").timeout(60);
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();
    EXPECT_NE(out.console.find("Ctrl-Alt-L writes the cursor's screen row to HOTLOG.TXT\r\n"), std::string::npos)
        << out.console;
    EXPECT_NE(out.console.find(s.console), std::string::npos) << out.console;
    hotlog_checks::expect_unload_count(out.console, s.lines);
    hotlog_checks::expect_log(out.file("HOTLOG.TXT"), s.log);
    if (std::string(s.name).find("large_file") != std::string::npos)
        hotlog_checks::expect_large_file(out.file("BIG.DAT"), 16384);
}

INSTANTIATE_TEST_SUITE_P(stories, HotlogInDosboxX, ::testing::ValuesIn(stories),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
