// What both break programs meet on the bench: a break while DOS is busy
// (inside a call, or in a critical error), a break that comes again while the
// first is on the private stack, a pending break that DOS acts on while the
// handler prints, an installation with its output redirected; and for
// brkwatch a DOS time that stands still and a later timer hook dropped by
// the break.  A break anywhere in the installation: installer_break_test.cpp.
#include "break_bench.h"

namespace resident_tests {
namespace {

using bench::exit_type;

struct program_case {
    const char *name;
    std::string file;
    const char *handler;  // the entry behind the INT 1Bh header
    unsigned hz;
    double busy_ms;       // the tone's length when DOS is busy: always timed by the timer
    bool passes_on;
    // Its line as DOS's standard output gets it when that is the console:
    // the program that keeps the break prints through DOS, the one that
    // passes it on through the BIOS, to the screen alone.
    std::string through_dos(const std::string &line) const { return passes_on ? "" : line; }
};

const program_case brkbell{"brkbell", "BRKBELL.COM", "int1Bh", 1700, 100, true};
const program_case brkwatch{"brkwatch", "BRKWATCH.COM", "int23h", 1600, 1000, false};

std::string name_of(const program_case &c) { return c.name; }
void PrintTo(const program_case &c, std::ostream *os) { *os << c.name; }

class break_cases : public program_bench {
protected:
    struct installed {
        uint16_t count_psp, psp;
    };
    // BRKCOUNT (the earlier INT 1Bh handler), then the program.
    installed install(pc &m, const program_case &c) {
        installed i{};
        output_of(m, "BRKCOUNT.COM", exit_type::resident, &i.count_psp);
        output_of(m, c.file, exit_type::resident, &i.psp);
        return i;
    }
    uint16_t counted(pc &m, const installed &i) {
        return m.cpu().read16(at(i.count_psp, "BRKCOUNT.COM", "break_count"));
    }
    void expect_private_stack_idle(pc &m, const program_case &c, uint16_t psp) {
        EXPECT_EQ(m.cpu().read16(at(psp, c.file, "mysp")), symbol(c.file, "private_stack_top"));
        EXPECT_EQ(m.cpu().read8(at(psp, c.file, "private_stack_busy")), 0);
    }
    // Runs to the handler's entry; returns the address its IRET goes back to.
    bool reach_handler(pc &m, const program_case &c, uint16_t psp, uint64_t max_ticks, uint32_t *back = nullptr) {
        if (m.run_until_address(psp, uint16_t(symbol(c.file, c.handler)), max_ticks) != stop::address) return false;
        const bench::registers r = m.regs();
        const uint32_t frame = bench::linear(r.ss, r.sp());
        if (back) *back = far(m.cpu().read16(frame + 2), m.cpu().read16(frame));
        return true;
    }
};

// --- DOS busy: the foreground waits inside a DOS call ---------------------

// The foreground that holds DOS busy: KEYS waits for a key inside function
// 07h (InDOS set); CRITWAIT's INT 24h handler waits with the critical-error
// flag set (and InDOS down, as DOS leaves it while INT 24h runs).  A DOS
// that holds InDOS through a key read is one that hears of a Ctrl-Break
// through INT 1Bh (pc_config::break_through_int1bh): DOSBox-X, whose BIOS
// tells its DOS of the break itself, shows InDOS 0 while a key read waits.
enum class busy_by : uint8_t { indos, critical_error };

struct busy_case {
    program_case program;
    bool clock_fails;
    busy_by by;
};

void PrintTo(const busy_case &c, std::ostream *os) { *os << c.program.name; }

class dos_busy : public break_cases, public ::testing::WithParamInterface<busy_case> {};

TEST_P(dos_busy, the_handler_calls_no_dos_shows_the_line_on_screen_and_the_call_completes) {
    const program_case &c = GetParam().program;
    pc &m = boot({"BRKBELL.COM", "BRKWATCH.COM", "BRKCOUNT.COM", "KEYS.COM", "CRITWAIT.COM"}, [&](bench::pc_config &cfg) {
        cfg.guard = true;
        cfg.date = {2000, 1, 1};
        cfg.rtc_fails = GetParam().clock_fails;
        cfg.break_through_int1bh = true;
    });
    const installed i = install(m, c);
    const bool critical = GetParam().by == busy_by::critical_error;
    if (critical) {
        ASSERT_TRUE(m.start("CRITWAIT.COM"));
        const uint16_t psp = m.dos().current_psp();
        ASSERT_EQ(m.run_until_address(psp, uint16_t(symbol("CRITWAIT.COM", "critwait_handler")), 10), stop::address);
        ASSERT_EQ(m.dos().indos(), 0);
        ASSERT_NE(m.dos().critical_error_flag(), 0) << "CRITWAIT's INT 24h handler runs";
    } else {
        ASSERT_TRUE(m.start("KEYS.COM"));
        ASSERT_EQ(m.run_until_key_wait(10), stop::key_wait);
        ASSERT_NE(m.dos().indos(), 0) << "KEYS waits inside function 07h";
    }
    const size_t transcript_before = m.transcript().size();

    m.press_at(m.clock() + 10 * ms, "Ctrl-Break");
    uint32_t back = 0;
    ASSERT_TRUE(reach_handler(m, c, i.psp, 10, &back));
    const uint64_t entered = m.clock();
    const uint64_t teletype_before = m.bios().video_calls(0x0E);
    const uint32_t bios_ticks_before = bios_ticks(m);
    const uint64_t pit_ticks_before = m.ticks();
    ASSERT_EQ(m.run_until_address(uint16_t(back >> 16), uint16_t(back), 60), stop::address);
    // 18.2 ticks a second; the last one may have come after the handler
    // disabled interrupts again, and waits at the controller.
    EXPECT_GE(m.ticks() - pit_ticks_before, c.busy_ms * 18 / 1000) << "ticks fell inside the tone";
    EXPECT_GE(bios_ticks(m) - bios_ticks_before + 1, m.ticks() - pit_ticks_before)
        << "and the BIOS counted each: the DOS clock loses nothing to the break";
    EXPECT_EQ(m.dos().calls_between(entered, m.clock()), 0u) << "no DOS call from the handler";
    EXPECT_EQ(m.bios().video_calls(0x0E) - teletype_before, GetParam().clock_fails ? 0u : 12u)
        << "the line, CR LF included, through the BIOS teletype";

    const auto tones = tones_since(m, entered);
    ASSERT_EQ(tones.size(), 1u) << "the tone sounds whether or not the clock can be read";
    EXPECT_EQ(tones[0].divisor, divisor_of(c.hz));
    EXPECT_NEAR(tones[0].ms(), c.busy_ms, c.busy_ms * 0.01);
    EXPECT_FALSE(m.speaker().back().on);
    const bool on_screen = m.screen_text().find("01.01.2000") != std::string::npos;
    EXPECT_EQ(on_screen, !GetParam().clock_fails) << m.screen_text();
    EXPECT_EQ(m.transcript().size(), transcript_before) << "nothing on DOS's standard output";
    EXPECT_EQ(counted(m, i), c.passes_on ? 1 : 0);
    expect_private_stack_idle(m, c, i.psp);

    // The interrupted call goes on: KEYS reads its keys and ends (a break
    // passed on reaches DOS, whose console reads it as Ctrl-C, 03h);
    // CRITWAIT's open fails as its handler answers, and it ends.
    if (!critical) m.type({"q"});
    ASSERT_EQ(m.run_until_exit(20), stop::program_ended);
    EXPECT_EQ(m.dos().exits().back().type, exit_type::normal);
    EXPECT_EQ(m.dos().exits().back().code, 0);
    EXPECT_EQ(m.transcript().substr(transcript_before), critical ? "" : c.passes_on ? "03 71 \r\n" : "71 \r\n");
    expect_no_stray_writes(m);
}

INSTANTIATE_TEST_SUITE_P(programs, dos_busy,
                         ::testing::Values(busy_case{brkbell, false, busy_by::indos},
                                           busy_case{brkwatch, false, busy_by::indos},
                                           busy_case{brkbell, true, busy_by::indos},
                                           busy_case{brkwatch, true, busy_by::indos},
                                           busy_case{brkbell, false, busy_by::critical_error},
                                           busy_case{brkwatch, false, busy_by::critical_error}),
                         [](const auto &info) {
                             return name_of(info.param.program) + (info.param.clock_fails ? "_clock_fails" : "") +
                                    (info.param.by == busy_by::critical_error ? "_in_a_critical_error" : "");
                         });

// --- A second break while the first holds the private stack ---------------

class per_program : public break_cases, public ::testing::WithParamInterface<program_case> {};

// brkbell's first break waits in the earlier handler (BRKCOUNT, armed to take
// its time with interrupts enabled); brkwatch's in its one-second sleep.  On
// a BIOS that sends the EOI before it raises INT 1Bh, the second break
// enters the handler again, which must not use the private stack: brkbell
// passes it straight on, brkwatch drops it.
TEST_P(per_program, a_nested_break_leaves_the_first_one_and_the_private_stack_alone) {
    const program_case &c = GetParam();
    pc &m = boot(break_programs, break_config(true, {2000, 1, 1}, [](bench::pc_config &cfg) { cfg.eoi_before_break = true; }));
    const installed i = install(m, c);
    m.cpu().write8(at(i.count_psp, "BRKCOUNT.COM", "brkcount_slow"), 1);
    const spinner spin = start_regspin(m);
    const bench::registers before = m.regs();
    const size_t transcript_before = m.transcript().size(), shown_before = m.shown().size();

    m.press_at(m.clock() + 10 * ms, "Ctrl-Break");
    ASSERT_TRUE(reach_handler(m, c, i.psp, 10));
    const uint64_t first = m.clock();
    m.press_at(first + (c.passes_on ? 150 : 300) * ms, "Ctrl-Break");
    m.run_instructions(1);
    ASSERT_TRUE(reach_handler(m, c, i.psp, 20)) << "the second break enters the handler";
    EXPECT_EQ(m.cpu().read8(at(i.psp, c.file, "private_stack_busy")), 1) << "while the first is on the private stack";

    ASSERT_EQ(m.run_ticks(30), stop::limit);
    ASSERT_TRUE(back_in_the_loop(m, spin));
    EXPECT_EQ(m.shown().substr(shown_before), "01.01.2000\r\n") << "one line, the first break's";
    EXPECT_EQ(m.transcript().substr(transcript_before), c.through_dos("01.01.2000\r\n"));
    const auto tones = tones_since(m, first);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].divisor, divisor_of(c.hz));
    if (c.passes_on) EXPECT_NEAR(tones[0].ms(), 100, 1);
    else EXPECT_NEAR(tones[0].ms(), 1000, 100);
    EXPECT_EQ(counted(m, i), c.passes_on ? 2 : 0) << "brkbell passes both on, brkwatch neither";
    expect_registers(before, m.regs(), before.eax, before.ecx, before.edx, before.edi);
    expect_private_stack_idle(m, c, i.psp);
    expect_no_stray_writes(m);
}

// An INT 1Bh raised by a program rather than from inside the BIOS's keyboard
// interrupt, whose own register save would hide a register the handler failed
// to give back: every register, the upper halves, the segments and the flags
// come back as they went in, and the stack above the INT frame is untouched.
TEST_P(per_program, a_raised_int1bh_gives_back_every_register_and_flag) {
    const program_case &c = GetParam();
    pc &m = boot(break_programs, break_config(true));
    const installed i = install(m, c);
    ASSERT_TRUE(m.start("PROBE.COM 1234 1B"));
    const uint16_t probe = m.dos().current_psp();
    ASSERT_EQ(m.run_until_address(probe, uint16_t(symbol("PROBE.COM", "probe1b_before")), 10), stop::address);
    const bench::registers before = m.regs();
    const uint32_t above = bench::linear(before.ss, before.sp());
    std::vector<uint8_t> stack(32);
    for (size_t k = 0; k < stack.size(); ++k) stack[k] = m.cpu().read8(above + uint32_t(k));
    ASSERT_EQ(m.run_until_address(probe, uint16_t(symbol("PROBE.COM", "probe1b_after")), 40), stop::address);
    expect_registers(before, m.regs(), before.eax, before.ecx, before.edx, before.edi);
    EXPECT_EQ(m.regs().eflags & 0xFFFF, before.eflags & 0xFFFF);
    for (size_t k = 0; k < stack.size(); ++k) EXPECT_EQ(m.cpu().read8(above + uint32_t(k)), stack[k]) << "byte " << k;
    EXPECT_EQ(counted(m, i), c.passes_on ? 1 : 0);
    EXPECT_EQ(m.run_until_exit(10), stop::program_ended);
    expect_private_stack_idle(m, c, i.psp);
}

// A break that DOS has pending when one of the handler's calls checks for
// one: DOS raises INT 23h there and then.  The handler's own INT 23h lets
// the call go on; the foreground is not ended from inside the keyboard
// interrupt, and INT 23h is DOS's again afterwards.  Three DOSes: the real
// kernel, whose pending break is the BIOS break flag, meets none: brkwatch
// clears the flag first, brkbell keeps it out of sight while it calls DOS
// (and REGSPIN, in front, calls no DOS to meet it later).  DOSBox-X's DOS
// holds every break the BIOS told it of; a DOS that hears of a break only
// through INT 1Bh holds it because BRKCOUNT, hooked in front of the
// program, hands each break to DOS's own break handler first (and that DOS
// shows "^C").  Those two meet it at brkwatch's line; brkbell's goes to the
// screen through the BIOS, and its other calls do not check, so the break
// stays pending for the foreground.  (brkwatch is disarmed by a break at
// the prompt before, or it would throw BRKCOUNT's hook out.)
TEST_P(per_program, a_break_dos_meets_while_the_handler_prints_is_consumed) {
    const program_case &c = GetParam();
    enum class dos_kind { kernel, dosbox_x, through_int1bh };
    for (const dos_kind dos : {dos_kind::kernel, dos_kind::dosbox_x, dos_kind::through_int1bh}) {
        const bool through_int1bh = dos == dos_kind::through_int1bh;
        SCOPED_TRACE(through_int1bh                 ? "DOS hears of the break through INT 1Bh"
                     : dos == dos_kind::dosbox_x    ? "DOSBox-X's DOS: the BIOS tells DOS"
                                                    : "the kernel: the break flag");
        pc &m = boot(break_programs, break_config(true, {2000, 1, 1}, [&](bench::pc_config &cfg) {
                         cfg.break_through_int1bh = through_int1bh;
                         cfg.dosbox_x_break = dos == dos_kind::dosbox_x;
                     }));
        const uint32_t old23 = m.vector(0x23), dos_break = m.vector(0x1B);
        uint16_t psp = 0, count = 0;
        output_of(m, c.file, exit_type::resident, &psp);
        if (!c.passes_on) press_break(m, 10 * ms, 30);
        output_of(m, "BRKCOUNT.COM", exit_type::resident, &count);
        m.cpu().write32(at(count, "BRKCOUNT.COM", "brkcount_first"), dos_break);
        const spinner spin = start_regspin(m);
        const bench::registers before = m.regs();
        const size_t transcript_before = m.transcript().size(), exits_before = m.dos().exits().size();
        const size_t shown_before = m.shown().size();
        const uint64_t raised_before = m.dos().ctrl_c_raised();
        const bool dos_meets_it = !c.passes_on && dos != dos_kind::kernel;
        const std::string shown = std::string(through_int1bh && dos_meets_it ? "^C\r\n" : "") + "01.01.2000\r\n";

        press_break(m, 10 * ms, 30);
        ASSERT_TRUE(back_in_the_loop(m, spin)) << "the foreground runs on";
        EXPECT_EQ(m.dos().exits().size(), exits_before);
        EXPECT_EQ(m.dos().ctrl_c_raised() - raised_before, dos_meets_it ? 1u : 0u) << "DOS acts on the break";
        EXPECT_EQ(m.shown().substr(shown_before), shown);
        EXPECT_EQ(m.transcript().substr(transcript_before), c.through_dos("01.01.2000\r\n"));
        EXPECT_EQ(m.vector(0x23), old23);
        EXPECT_EQ(m.vector(0x24), far(bench::rom_segment, m.rom().critical_error));
        expect_registers(before, m.regs(), before.eax, before.ecx, before.edx, before.edi);
        expect_private_stack_idle(m, c, psp);
        // And the next break is answered as ever.
        press_break(m, 10 * ms, 30);
        EXPECT_EQ(m.shown().substr(shown_before), shown + shown);
        expect_no_stray_writes(m);
        if (HasFailure()) break;
    }
}

// Installed with its output redirected: the file holds the report line and
// is closed; a later break prints for whatever process is current: at the
// prompt, where the shell waits inside DOS, to the screen through the BIOS
// (a break brkbell passes on is then the shell's: "^C"); while a foreground
// program runs, into its own redirected file, through DOS once the keyboard
// interrupt has been acknowledged.
TEST_P(per_program, a_redirected_install_leaves_the_file_closed_and_the_line_goes_to_the_current_process) {
    const program_case &c = GetParam();
    pc &m = boot(break_programs, break_config(true));
    run(m, c.file + " > OUT.TXT", exit_type::resident);
    const std::string report = read_file("OUT.TXT");
    EXPECT_EQ(report.substr(0, c.passes_on ? 5 : 33), c.passes_on ? "ID=0," : "Installed successfully with id 0,");
    EXPECT_EQ(report.find('\n'), report.size() - 1) << "one line";
    const size_t transcript_before = m.transcript().size(), shown_before = m.shown().size();
    press_break(m, 10 * ms, 30);
    EXPECT_EQ(m.shown().substr(shown_before), c.passes_on ? "01.01.2000\r\n^C\r\n" : "01.01.2000\r\n");
    EXPECT_EQ(m.transcript().substr(transcript_before), "") << "nothing through DOS at the prompt";
    EXPECT_EQ(read_file("OUT.TXT"), report);
    EXPECT_NE(m.screen_text().find("01.01.2000"), std::string::npos);

    ASSERT_TRUE(m.start("REGSPIN.COM > SPIN.TXT"));
    ASSERT_EQ(m.run_ticks(2), stop::limit);
    press_break(m, 10 * ms, 30);
    EXPECT_EQ(read_file("SPIN.TXT"), "01.01.2000\r\n");
    EXPECT_EQ(read_file("OUT.TXT"), report);
    expect_no_stray_writes(m);
}

INSTANTIATE_TEST_SUITE_P(programs, per_program, ::testing::Values(brkbell, brkwatch),
                         [](const auto &info) { return name_of(info.param); });

// --- What a break leaves behind -------------------------------------------

// Eight Ctrl-Breaks typed in a row, 50 ms apart: IRQ 1 stays in service
// while each one's handler runs, so the rest wait and each gets the handler
// to itself, one after another: eight tones and eight lines, none nested.
TEST_P(per_program, eight_breaks_in_a_row_are_answered_one_after_another) {
    const program_case &c = GetParam();
    constexpr unsigned breaks = 8;
    pc &m = boot(break_programs, break_config(true));
    const installed i = install(m, c);
    const spinner spin = start_regspin(m);
    const bench::registers before = m.regs();
    const size_t transcript_before = m.transcript().size(), shown_before = m.shown().size();
    const uint64_t from = m.clock();
    for (unsigned k = 0; k < breaks; ++k) m.press_at(from + (10 + 50 * k) * ms, "Ctrl-Break");
    ASSERT_EQ(m.run_ticks(c.passes_on ? 40 : 170), stop::limit);
    ASSERT_TRUE(back_in_the_loop(m, spin));

    std::string lines;
    for (unsigned k = 0; k < breaks; ++k) lines += "01.01.2000\r\n";
    EXPECT_EQ(m.shown().substr(shown_before), lines);
    EXPECT_EQ(m.transcript().substr(transcript_before), c.through_dos(lines));
    const auto tones = tones_since(m, from);
    ASSERT_EQ(tones.size(), breaks);
    for (unsigned k = 0; k < breaks; ++k) {
        SCOPED_TRACE("tone " + std::to_string(k + 1));
        EXPECT_EQ(tones[k].divisor, divisor_of(c.hz));
        if (c.passes_on) EXPECT_NEAR(tones[k].ms(), 100, 1);
        else EXPECT_NEAR(tones[k].ms(), 1000, 100);
    }
    EXPECT_EQ(counted(m, i), c.passes_on ? breaks : 0u);
    expect_registers(before, m.regs(), before.eax, before.ecx, before.edx, before.edi);
    expect_private_stack_idle(m, c, i.psp);
    expect_no_stray_writes(m);
}

// What a program that runs while the break comes reads afterwards, and
// whether DOS still holds a break for it.  BRKSTEP (tests/dosboxx) leaves
// INT 1Bh to the resident program, follows the tick count for two seconds
// while the break comes and the keys "a" and "q" are typed, then reads two
// keys with function 07h and prints, its INT 23h counting what DOS raises;
// "b" and "q" are typed once it reads.  brkwatch keeps the break: the
// reader gets the keys typed during the wait and DOS holds nothing.
// brkbell passes it on and leaves everything as with nothing installed:
// the real kernel takes the break flag at the first read, with "^C" and the
// keys typed before it gone, and the reader gets the two typed after; in
// DOSBox-X's way the reader gets the break's word as 03h, and DOS acts on
// the break at its first line (brkbell's own line goes to the screen
// through the BIOS: kit/resident/break/break_guard.h).
struct leftover_case {
    const char *name;
    const char *resident;  // the program installed first, or nullptr
    bool disarmed;         // brkwatch met a break before
    const char *reads;     // what BRKSTEP's two reads returned, on the kernel
    int int23;             // what its INT 23h saw once it printed
    const char *dosbox_x_reads;  // the same in DOSBox-X's way
    int dosbox_x_int23;
};

class leftovers : public break_cases, public ::testing::WithParamInterface<leftover_case> {};

TEST_P(leftovers, the_next_reader_gets_what_the_break_left) {
    const leftover_case &c = GetParam();
    for (const bool dosbox_x : {false, true}) {
        SCOPED_TRACE(dosbox_x ? "DOSBox-X's way" : "the kernel's way");
        pc &m = boot(break_programs, break_config(true, {2000, 1, 1}, [&](bench::pc_config &cfg) { cfg.dosbox_x_break = dosbox_x; }));
        if (c.resident) output_of(m, c.resident, exit_type::resident);
        if (c.disarmed) press_break(m, 10 * ms, 30);
        ASSERT_TRUE(m.start("BRKSTEP.COM n rr 2"));
        ASSERT_EQ(m.run_ticks(2), stop::limit);
        ASSERT_NE(m.transcript().find("BRKSTEP: waiting"), std::string::npos);
        const uint64_t from = m.clock();
        m.press_at(from + 300 * ms, "Ctrl-Break");
        m.press_at(from + 1500 * ms, "a");
        m.press_at(from + 1600 * ms, "q");
        m.press_at(from + 2500 * ms, "b");
        m.press_at(from + 2600 * ms, "q");
        ASSERT_EQ(m.run_until_exit(60), stop::program_ended);
        const std::string &out = m.transcript();
        std::string reads;
        for (size_t at = out.find("step r: "); at != std::string::npos; at = out.find("step r: ", at + 1))
            reads += (reads.empty() ? "" : " ") + out.substr(at + 8, 4);
        EXPECT_EQ(reads, dosbox_x ? c.dosbox_x_reads : c.reads) << out;
        const int int23 = dosbox_x ? c.dosbox_x_int23 : c.int23;
        EXPECT_NE(out.find(", " + std::to_string(int23) + " after printing"), std::string::npos) << out;
        expect_no_stray_writes(m);
    }
}

INSTANTIATE_TEST_SUITE_P(
    programs, leftovers,
    ::testing::Values(leftover_case{"nothing_installed", nullptr, false, "0062 0071", 1, "0003 0061", 1},
                      leftover_case{"brkbell", "BRKBELL.COM", false, "0062 0071", 1, "0003 0061", 1},
                      leftover_case{"brkwatch", "BRKWATCH.COM", false, "0061 0071", 0, "0061 0071", 0},
                      leftover_case{"brkwatch_disarmed", "BRKWATCH.COM", true, "0061 0071", 0, "0061 0071", 0}),
    [](const auto &info) { return std::string(info.param.name); });

// A break while a second start of brkwatch is on its way to the prompt: the
// resident copy keeps it, and the prompt waits for the key typed, which
// unloads it (the break's word would answer it at once).
TEST_F(break_cases, brkwatch_next_prompt_waits_for_its_key_after_a_break) {
    pc &m = boot(break_programs, break_config(true));
    uint16_t psp = 0;
    const uint32_t int1b = m.vector(0x1B);
    output_of(m, brkwatch.file, exit_type::resident, &psp);
    const size_t transcript_before = m.transcript().size();
    ASSERT_TRUE(m.start(brkwatch.file));
    const uint16_t second = m.dos().current_psp();
    m.press_at(m.clock() + 1 * ms, "Ctrl-Break");
    ASSERT_TRUE(m.type({"u"}));
    ASSERT_EQ(m.run_until_exit(60), stop::program_ended);
    EXPECT_EQ(m.dos().exits().back().psp, second);
    EXPECT_EQ(m.dos().calls_of(0x07), 1u) << "the prompt read one key";
    const std::string out = m.transcript().substr(transcript_before);
    EXPECT_NE(out.find("01.01.2000\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[U]nload or terminate?\r\nUnloading\r\nSuccessfully\r\n"), std::string::npos) << out;
    EXPECT_EQ(m.vector(0x1B), int1b) << "unloaded";
    expect_no_stray_writes(m);
}

// --- brkwatch alone --------------------------------------------------------

// With the DOS time standing still (every tick swallowed before the BIOS
// counts it), the one-second sleep ends after two seconds of the timer.
TEST_F(break_cases, brkwatch_sleep_ends_after_two_timer_seconds_when_the_dos_time_stands_still) {
    pc &m = boot(break_programs, break_config(true));
    run(m, "TICKEAT.COM", exit_type::resident);
    uint16_t psp = 0;
    output_of(m, brkwatch.file, exit_type::resident, &psp);
    const spinner spin = start_regspin(m);
    const uint32_t bios = bios_ticks(m);
    const size_t transcript_before = m.transcript().size();
    press_break(m, 10 * ms, 60);
    ASSERT_TRUE(back_in_the_loop(m, spin));
    EXPECT_EQ(bios_ticks(m), bios) << "the time stood still";
    const auto tones = tones_since(m, 0);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_NEAR(tones[0].ms(), 2000, 20);
    EXPECT_EQ(m.transcript().substr(transcript_before), "01.01.2000\r\n");
    expect_private_stack_idle(m, brkwatch, psp);
}

// tickhorn installed after brkwatch (at the next number: brkwatch's
// signature differs) keeps its timer hook while brkwatch is Armed; the
// break's write of prev8 drops it, and the speaker stays silent.
TEST_F(break_cases, brkwatch_break_drops_a_later_timer_hook_and_leaves_the_speaker_silent) {
    pc &m = boot(break_programs, break_config());
    uint16_t psp = 0;
    output_of(m, brkwatch.file, exit_type::resident, &psp);
    const uint32_t prev8 = m.cpu().read32(at(psp, brkwatch.file, "prev8"));
    EXPECT_EQ(output_of(m, "TICKHORN.COM", exit_type::resident).substr(0, 33), "Installed successfully with id 1,");
    const spinner spin = start_regspin(m);
    ASSERT_EQ(m.run_ticks(5), stop::limit);
    ASSERT_FALSE(m.speaker().empty());
    ASSERT_TRUE(m.speaker().back().on) << "tickhorn's tone sounds";
    EXPECT_EQ(m.vector(0x2D), far(psp, symbol(brkwatch.file, "int2dh_hdr"))) << "tickhorn's INT 2Dh hook is gone";

    const uint64_t pressed = m.clock();
    press_break(m, 10 * ms, 30);
    EXPECT_TRUE(retuned_then_silenced(m, pressed, divisor_of(1600)));
    EXPECT_EQ(m.vector(0x08), prev8);
    EXPECT_FALSE(m.speaker().back().on);
    const size_t events = m.speaker().size();
    ASSERT_EQ(m.run_ticks(150), stop::limit);
    EXPECT_EQ(m.speaker().size(), events) << "tickhorn's beeper no longer runs";
    ASSERT_TRUE(back_in_the_loop(m, spin));
}

}  // namespace
}  // namespace resident_tests
