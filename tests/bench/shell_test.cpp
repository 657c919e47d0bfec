// The shell: the first process, with state of its own, that starts every
// command line through DOS; breaks around it as FreeDOS takes them (and
// DOSBox-X, with pc_config::dosbox_x_break); the command lines it refuses.
// tests/bench/shell_freedos_test.cpp measures the same on FreeDOS.
#include "tests/support/program_bench.h"

#include "bench/bios_data.h"
#include "bench/psp.h"
#include "tests/bench/shell_cases.h"

namespace bench {
namespace {

class shell_test : public test_support::program_bench {};

// Its own parent and every program's; its prompt on its own stack; the
// lines of a batch file still to come, and the programs it started, kept
// by the shell itself; the command tail in the program's PSP.
TEST_F(shell_test, is_the_parent_of_every_program_and_keeps_its_own_state) {
    pc &m = boot({"HELLO.COM", "FINDER.COM"});
    write_file("TWO.BAT", "HELLO.COM one  two\r\nFINDER.COM\r\n");
    const class shell &sh = m.shell();
    const auto parent = [&](uint16_t psp) { return m.cpu().read16(linear(psp, psp_parent)); };
    ASSERT_TRUE(sh.at_prompt());
    EXPECT_EQ(parent(sh.psp()), sh.psp());
    EXPECT_EQ(m.dos().current_psp(), sh.psp());
    EXPECT_EQ(m.regs().ss, sh.psp()) << "at its prompt on its own stack";

    ASSERT_TRUE(m.start("TWO.BAT"));
    EXPECT_FALSE(sh.at_prompt());
    EXPECT_EQ(sh.lines_to_come(), 1u);
    const uint16_t hello = m.dos().current_psp();
    EXPECT_EQ(parent(hello), sh.psp());
    std::string tail(10, '?');
    m.cpu().read(linear(hello, 0x80), tail.data(), tail.size());
    EXPECT_EQ(tail, "\x08 one two\r") << "its length, the words each after one space, then CR";

    ASSERT_EQ(m.run_until_exit(20), stop::program_ended);
    EXPECT_TRUE(sh.at_prompt());
    EXPECT_EQ(sh.lines_to_come(), 0u);
    ASSERT_EQ(sh.starts().size(), 2u);
    EXPECT_EQ(sh.starts()[0].name, "HELLO");
    EXPECT_EQ(sh.starts()[1].name, "FINDER");
    EXPECT_EQ(parent(m.dos().exits()[1].psp), sh.psp());
    EXPECT_EQ(m.regs().ss, sh.psp());
}

// A Ctrl-Break with nothing installed while a program waits outside DOS
// (WAIT20 and WAIT4C follow the BIOS tick count, then end by INT 20h or
// function 4Ch), then KEYS, which prints each key it reads until "q", with
// "a" and "q" typed after the break.  The kernel takes the break at the
// first program's end, INT 20h (function 00h) as 4Ch: "^C", and it ends
// by Ctrl-C; KEYS reads the keys.  DOSBox-X's DOS holds it past the first
// program's end, and the next program's first console output ends it.
TEST_F(shell_test, a_break_while_a_program_waits_outside_dos_is_taken_by_it_or_the_next) {
    const struct {
        const char *front;
        bool dosbox_x;
        exit_type front_ends, keys_ends;
        const char *transcript;
    } cases[] = {
        {"WAIT20.COM", false, exit_type::ctrl_c, exit_type::normal, "61 71 \r\n"},
        {"WAIT4C.COM", false, exit_type::ctrl_c, exit_type::normal, "61 71 \r\n"},
        {"WAIT20.COM", true, exit_type::normal, exit_type::ctrl_c, ""},
        {"WAIT4C.COM", true, exit_type::normal, exit_type::ctrl_c, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.front) + (c.dosbox_x ? ", DOSBox-X's DOS" : ", the kernel"));
        pc &m = boot({c.front, "KEYS.COM"}, [&](pc_config &cfg) { cfg.dosbox_x_break = c.dosbox_x; });
        ASSERT_TRUE(m.press_at(m.clock() + 10 * pc::clocks_per_tick, "Ctrl-Break"));
        ASSERT_EQ(m.run_program(c.front, 100), stop::program_ended);
        ASSERT_TRUE(m.start("KEYS.COM"));
        ASSERT_TRUE(m.press_at(m.clock() + 5 * pc::clocks_per_tick, "a"));
        ASSERT_TRUE(m.press_at(m.clock() + 10 * pc::clocks_per_tick, "q"));
        ASSERT_EQ(m.run_until_exit(50), stop::program_ended);
        ASSERT_EQ(m.dos().exits().size(), 2u);
        EXPECT_EQ(m.dos().exits()[0].type, c.front_ends);
        EXPECT_EQ(m.dos().exits()[1].type, c.keys_ends);
        EXPECT_EQ(m.transcript(), c.transcript);
        EXPECT_NE(m.shown().find("^C"), std::string::npos) << m.shown();
    }
}

// Keys typed while a program runs that does not read them stay for the
// next (measured on FreeDOS and in DOSBox-X: no shell empties them at the
// next command).  A Ctrl-C among them: the kernel, with BREAK ON, takes
// it at the first program's end ("^C", the buffer emptied) and that
// program ends by Ctrl-C; in DOSBox-X it reaches the next program, as 03h.
// (DOSBox-X's own KEYS then ended at its first output; the bench's
// DOSBox-X option holds no break for a 03h read by function 07h.)
TEST_F(shell_test, keys_typed_while_a_program_runs_reach_the_next_one) {
    const struct {
        bool dosbox_x;
        std::vector<std::string> ahead;
        exit_type front_ends;
        const char *transcript;  // KEYS's, ended by a "q" typed later
    } cases[] = {
        {false, {"a", "b"}, exit_type::normal, "61 62 71 \r\n"},
        {true, {"a", "b"}, exit_type::normal, "61 62 71 \r\n"},
        {false, {"Ctrl-C", "a"}, exit_type::ctrl_c, "71 \r\n"},
        {true, {"Ctrl-C", "a"}, exit_type::normal, "03 61 71 \r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.ahead[0]) + (c.dosbox_x ? ", DOSBox-X's DOS" : ", the kernel"));
        pc &m = boot({"WAIT4C.COM", "KEYS.COM"}, [&](pc_config &cfg) { cfg.dosbox_x_break = c.dosbox_x; });
        uint64_t at = m.clock() + 10 * pc::clocks_per_tick;
        for (const std::string &key : c.ahead) ASSERT_TRUE(m.press_at(at += pc::clocks_per_tick, key));
        ASSERT_EQ(m.run_program("WAIT4C.COM", 100), stop::program_ended);
        EXPECT_EQ(m.dos().exits()[0].type, c.front_ends);
        ASSERT_TRUE(m.start("KEYS.COM"));
        ASSERT_TRUE(m.press_at(m.clock() + 5 * pc::clocks_per_tick, "q"));
        ASSERT_EQ(m.run_until_exit(50), stop::program_ended);
        EXPECT_EQ(m.dos().exits()[1].type, exit_type::normal);
        EXPECT_EQ(m.transcript(), c.transcript);
    }
}

// A break at the kernel's prompt reaches the shell's own INT 23h, which
// lets DOS go on, and the shell waits for its next line: with nothing
// installed ("^C"), and with BRKWRITE, whose INT 1Bh handler writes "!"
// through DOS, where that write meets the break (measured on FreeDOS: "^C",
// then "!", and the prompt goes on).  While a program runs, the same break
// ends that program from inside the keyboard interrupt, whose EOI never
// comes: IRQ 1 stays in service and no key arrives any more (on FreeDOS the
// keys typed after it never showed), but the next program runs.  A Ctrl-C
// key at the prompt is no break there (FreeCOM reads it itself, no "^C"):
// the shell's first call for its next line meets it.  DOSBox-X's shell is
// no DOS program: nothing reaches it.
TEST_F(shell_test, a_break_that_reaches_the_shell_gives_a_new_prompt) {
    const struct {
        const char *resident;  // installed first, or nullptr
        bool dosbox_x;
        const char *key;
        const char *shown;     // the text after the resident's, at the prompt's break
        uint64_t breaks;       // the shell's INT 23h told
    } cases[] = {
        {nullptr, false, "Ctrl-Break", "^C\r\n", 1},
        {"BRKWRITE.COM", false, "Ctrl-Break", "^C\r\n!", 1},
        {nullptr, true, "Ctrl-Break", "", 0},
        {nullptr, false, "Ctrl-C", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " with " + (c.resident ? c.resident : "nothing") +
                     (c.dosbox_x ? ", DOSBox-X's DOS" : ", the kernel"));
        pc &m = boot({"BRKWRITE.COM", "WAIT4C.COM", "HELLO.COM"}, [&](pc_config &cfg) { cfg.dosbox_x_break = c.dosbox_x; });
        if (c.resident) run(m, c.resident, exit_type::resident);
        const size_t before = m.shown().size();
        ASSERT_TRUE(m.press_at(m.clock() + 2 * pc::clocks_per_tick, c.key));
        ASSERT_EQ(m.run_ticks(10), stop::limit);
        EXPECT_TRUE(m.at_prompt());
        EXPECT_EQ(m.shown().substr(before), c.shown);
        EXPECT_EQ(m.shell().breaks(), c.breaks);
        EXPECT_EQ(m.cpu().read8(bda::break_flag) & 0x80, 0);
        EXPECT_EQ(m.dos().indos(), c.dosbox_x ? 0 : 1) << "the shell waits in its read again";
        if (std::string(c.key) == "Ctrl-C") {
            EXPECT_EQ(output_of(m, "HELLO.COM", exit_type::normal), "hello\r\nworld\r\n");
            EXPECT_EQ(m.shown(), "^C\r\nhello\r\nworld\r\n") << "met by the shell as it started HELLO";
            EXPECT_EQ(m.shell().breaks(), 1u);
        }
        if (!c.resident) continue;
        ASSERT_TRUE(m.press_at(m.clock() + 10 * pc::clocks_per_tick, "Ctrl-Break"));
        ASSERT_EQ(m.run_program("WAIT4C.COM", 100), stop::program_ended);
        EXPECT_EQ(m.dos().exits().back().type, exit_type::ctrl_c) << "ended inside the keyboard interrupt";
        EXPECT_EQ(m.shell().breaks(), c.breaks) << "the program's break, not the shell's";
        EXPECT_EQ(m.pic().master().isr(), 0x02) << "IRQ 1 still in service";
        EXPECT_EQ(output_of(m, "HELLO.COM", exit_type::normal), "hello\r\nworld\r\n");
    }
}

// The lines FreeCOM refuses, one it runs cut to 8.3, and pipes: the
// shell's message on the screen (FreeCOM's words where it refuses the line
// too), the run stopped with what it was, no program started and no file
// made.
TEST_F(shell_test, refuses_the_command_lines_a_shell_refuses) {
    for (const shell_cases::line_case &c : shell_cases::refused) {
        SCOPED_TRACE(c.line);
        pc &m = boot({"HELLO.COM"});
        install(test_support::dos_dir() / "HELLO.COM", "LONGNAME.COM");
        install(test_support::dos_dir() / "HELLO.COM", "LONGNAMEXY.COM");
        if (!c.bench) {
            run(m, c.line, exit_type::normal);
            EXPECT_EQ(m.shown(), "hello\r\nworld\r\n");
            continue;
        }
        const auto files_before = std::distance(std::filesystem::directory_iterator(drive_), {});
        EXPECT_FALSE(m.start(c.line));
        EXPECT_EQ(m.shown(), std::string(c.bench) + "\r\n");
        ASSERT_EQ(m.failures().size(), 1u);
        EXPECT_TRUE(m.dos().exits().empty());
        EXPECT_TRUE(m.at_prompt());
        EXPECT_EQ(m.instructions(), 0u) << "nothing ran";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive_), {}), files_before);
        pc_.reset();  // the refusal is what this case expects
    }
    {
        // A host file of a name longer than 8.3 alone: no DOS name leads to it.
        pc &m = boot({"HELLO.COM"});
        std::filesystem::remove(drive_ / "LONGNAME.COM");
        install(test_support::dos_dir() / "HELLO.COM", "LONGNAMEXY.COM");
        EXPECT_FALSE(m.start("LONGNAMEXY.COM"));
        EXPECT_EQ(m.shown(), "Bad command or filename - \"LONGNAMEXY.COM\".\r\n");
        EXPECT_TRUE(m.dos().exits().empty());
        pc_.reset();
    }
    pc &m = boot({"HELLO.COM"});
    for (const char *line : shell_cases::appended) run(m, line, exit_type::normal);
    EXPECT_EQ(read_file("H.TXT"), shell_cases::appended_file);
    EXPECT_EQ(m.shown(), "");
}

}  // namespace
}  // namespace bench
