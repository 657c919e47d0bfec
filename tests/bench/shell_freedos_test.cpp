// What the bench's shell follows, on FreeDOS with FreeCOM (tools/freedos):
// the command lines of tests/bench/shell_cases.h; a Ctrl-Break with
// nothing installed while a program waits outside DOS; keys typed while a
// program runs; a break at the prompt that a resident handler's DOS write
// meets.  tests/bench/shell_test.cpp holds the bench to the same.
#include <string>

#include "freedos/freedos_test.h"
#include "tests/bench/shell_cases.h"

namespace {

using ShellOnFreedos = freedos::test;

size_t count(const std::string &text, const std::string &piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// Each line after an ECHO of its number, as batch lines: FreeCOM's message
// and no program, or a HELLO's text where it runs the line.
TEST_F(ShellOnFreedos, RefusesTheCommandLinesOfTheTable) {
    freedos::run r("lines");
    r.program("HELLO.COM").program("HELLO.COM", "LONGNAME.COM");
    size_t k = 0;
    for (const shell_cases::line_case &c : shell_cases::refused) r.command("ECHO case " + std::to_string(++k)).command(c.line);
    r.command("ECHO case end");
    for (const char *line : shell_cases::appended) r.command(line);
    const freedos::result out = r.go();
    ASSERT_EQ(out.status, freedos::not_found) << "FreeCOM's \"Bad command or filename\"\n" << out.describe();
    k = 0;
    for (const shell_cases::line_case &c : shell_cases::refused) {
        SCOPED_TRACE(c.line);
        const std::string mark = "case " + std::to_string(++k) + "\r\n";
        const std::string next = k < std::size(shell_cases::refused) ? "case " + std::to_string(k + 1) + "\r\n" : "case end\r\n";
        const size_t from = out.console.find(mark), to = out.console.find(next);
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << out.console;
        const std::string text = out.console.substr(from + mark.size(), to - from - mark.size());
        EXPECT_EQ(text, c.freecom ? std::string(c.freecom) + "\r\n" : "hello\r\nworld\r\n");
    }
    EXPECT_EQ(out.file("H.TXT"), shell_cases::appended_file);
}

// Typed at the prompt: WAIT20 (INT 20h) and then WAIT4C (function 4Ch),
// each with a Ctrl-Break a second into its three seconds outside DOS, and
// KEYS after it with "a" and "q".  The kernel takes the break at the
// program's end, INT 20h as 4Ch: "^C", and FreeCOM, told through its INT
// 23h, drops the first key typed at its prompt after it (the "x").
TEST_F(ShellOnFreedos, ABreakWhileAProgramWaitsOutsideDosIsTakenAtItsEnd) {
    freedos::run r("break_outside_dos");
    r.program("WAIT20.COM").program("WAIT4C.COM").program("KEYS.COM").command("REM");
    for (const char *front : {"W,A,I,T,2,0,Enter", "W,A,I,T,4,C,Enter"})
        r.prompt_keys(500, front).prompt_keys(1000, "Ctrl-Break").prompt_keys(4000, "x,K,E,Y,S,Enter").prompt_keys(1000, "a,q");
    const freedos::result out = r.until("71").go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();
    for (const char *front : {"WAIT20", "WAIT4C"})
        EXPECT_NE(out.console.find(std::string(front) + "\r\n^C\r\n\r\nB:\\>KEYS\r\n61 71\r\n"), std::string::npos)
            << front << "\n" << out.console;
}

// Batch lines: "a", "b" and "q" typed while WAIT4C waits reach KEYS after
// it; a Ctrl-C typed while the next WAIT4C waits ends that one at its end
// ("^C", and FreeCOM asks whether to end the batch: "n"), the buffer
// emptied: KEYS after it reads only the "q" typed later.
TEST_F(ShellOnFreedos, KeysTypedWhileAProgramRunsReachTheNextOne) {
    freedos::run r("keys_ahead");
    r.program("WAIT4C.COM").program("KEYS.COM");
    r.command("WAIT4C.COM").keys_at(1000, "a,b,q").command("KEYS.COM");
    r.command("WAIT4C.COM").keys_after("61 62 71", 1000, "Ctrl-C,a").keys_after("(Yes/No/All)", 300, "n");
    r.command("ECHO go").command("KEYS.COM").keys_after("go", 500, "q");
    const freedos::result out = r.go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();
    EXPECT_NE(out.console.find("61 62 71\r\n^C\r\n"), std::string::npos) << out.console;
    EXPECT_NE(out.console.find("go\r\n71\r\n"), std::string::npos) << out.console;
}

// BRKWRITE's INT 1Bh handler writes "!" through DOS; a Ctrl-Break at the
// prompt: the kernel meets it in that write ("^C"), raises FreeCOM's INT
// 23h, which lets the write go on ("!"), and the prompt waits on; the
// first key typed after is dropped, and the next line runs.  A Ctrl-C key
// at the prompt FreeCOM reads itself: no "^C", and the next key counts.
TEST_F(ShellOnFreedos, ABreakThatReachesTheShellsInt23hGivesANewPrompt) {
    const struct {
        const char *name, *key, *after, *until, *expected;
    } cases[] = {
        {"prompt_break", "Ctrl-Break", nullptr, nullptr, "installed\r\nB:\\>^C\r\n!"},
        {"prompt_break_then_line", "Ctrl-Break", "x,H,E,L,L,O,Enter", "world", "B:\\>HELLO\r\nhello\r\nworld\r\n"},
        {"prompt_ctrl_c_then_line", "Ctrl-C", "x,H,E,L,L,O,Enter", "XHELLO",
         "B:\\>xHELLO\r\nBad command or filename - \"XHELLO\"."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        freedos::run r(c.name);
        r.program("BRKWRITE.COM").program("HELLO.COM").command("BRKWRITE.COM").prompt_keys(500, c.key);
        if (c.after) r.prompt_keys(1500, c.after).until(c.until);
        else r.settle(1500);
        const freedos::result out = r.go();
        ASSERT_EQ(out.status, freedos::ok) << out.describe();
        if (c.after) EXPECT_EQ(count(out.console, c.expected), 1u) << out.console;
        else EXPECT_EQ(out.console, c.expected) << out.console;
    }
}

}  // namespace
