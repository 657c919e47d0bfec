// A Ctrl-Break step by step on the bench's default DOS against a real DOS
// kernel: BRKSTEP takes it apart in each case of tests/bench/brkstep_cases.h,
// on a fresh bench for each (as the kernel's transcript was taken, one boot
// for each), and the console must show what the kernel's screen showed
// (tests/bench/data/freedos-brkstep.txt).  So the bench's default break
// (bench/dos_console.cpp) is the kernel's: the break flag as DOS's pending
// break, taken at the calls the kernel checks with "^C" shown, the flag
// cleared and the key buffer emptied, the 0000h word skipped by the console.
#include <fstream>
#include <map>

#include "tests/bench/brkstep_cases.h"
#include "tests/support/program_bench.h"

namespace bench {
namespace {

// The kernel's transcript: the screen rows of each case, by "ARGS | KEYS".
std::map<std::string, std::vector<std::string>> kernel_transcript() {
    std::map<std::string, std::vector<std::string>> rows;
    std::ifstream in(BRKSTEP_ON_FREEDOS);
    std::vector<std::string> *now = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#", 0) == 0) continue;
        if (line.rfind("=== ", 0) == 0) now = &rows[line.substr(4)];
        else if (now) now->push_back(line);
    }
    return rows;
}

// The rows an 80-column screen shows for these bytes, with no scrolling:
// CR to the first column, LF to the next row, BS back one, a full row
// going on in the next; trailing blanks and blank last rows dropped.
std::vector<std::string> screen_rows(const std::string &shown) {
    std::vector<std::string> rows(1);
    size_t column = 0;
    for (char ch : shown) {
        std::string &row = rows.back();
        if (ch == '\r') column = 0;
        else if (ch == '\n') { rows.emplace_back(); column = std::min(column, size_t(text_screen::columns)); rows.back().assign(column, ' '); }
        else if (ch == '\b') { if (column) --column; }
        else if (ch == '\a') {}
        else {
            if (column == size_t(text_screen::columns)) { rows.emplace_back(); column = 0; }
            std::string &r = rows.back();
            if (r.size() <= column) r.resize(column + 1, ' ');
            r[column++] = ch;
        }
        (void)row;
    }
    for (std::string &r : rows) r.erase(r.find_last_not_of(' ') + 1);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

std::string joined(const std::vector<std::string> &rows) {
    std::string s;
    for (const std::string &r : rows) s += r + "\n";
    return s;
}

class break_steps : public test_support::program_bench {};

TEST_F(break_steps, are_the_steps_the_kernel_takes) {
    const auto expected = kernel_transcript();
    ASSERT_FALSE(expected.empty()) << "no transcript at " << BRKSTEP_ON_FREEDOS;
    constexpr uint64_t clocks_per_ms = pit_hz / 1000;
    for (const brkstep::step_case &c : brkstep::cases) {
        if (!c.kernel) continue;
        const std::string name = std::string(c.args) + " | " + c.keys;
        SCOPED_TRACE(name);
        const auto want = expected.find(name);
        ASSERT_NE(want, expected.end()) << "the transcript has no such case";
        pc &m = boot({"BRKSTEP.COM"});
        ASSERT_TRUE(m.start(std::string("BRKSTEP.COM ") + c.args));
        while (m.transcript().find("BRKSTEP: waiting") == std::string::npos) ASSERT_EQ(m.run_ticks(1), stop::limit);
        uint64_t at = m.clock() + brkstep::first_key_ms * clocks_per_ms;
        for (const std::string &key : brkstep::split_keys(c.keys)) {
            if (key == "~") { at += brkstep::pause_ms * clocks_per_ms; continue; }
            ASSERT_TRUE(m.press_at(at, key));
            at += brkstep::key_step_ms * clocks_per_ms;
        }
        // A case the kernel never ends (a read waiting for a key that was
        // emptied away) waits here as long as there: 8 s.
        const stop s = m.run_until_exit(8 * 18);
        ASSERT_TRUE(s == stop::program_ended || s == stop::limit) << to_string(s);
        const std::string &shown = m.shown();
        const size_t from = shown.find("BRKSTEP: waiting");
        ASSERT_NE(from, std::string::npos);
        EXPECT_EQ(joined(screen_rows(shown.substr(from))), joined(want->second));
    }
}

}  // namespace
}  // namespace bench
