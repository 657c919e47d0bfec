// Interrupts end to end: guest handlers chained in front of the BIOS, Ctrl-C
// and Ctrl-Break through the keyboard, the BIOS and DOS, and an IRQ raised at
// an exact instruction.
#include "tests/support/program_bench.h"

#include <cctype>

#include "bench/bios_data.h"

namespace bench {
namespace {

class interrupts : public test_support::program_bench {};

TEST_F(interrupts, timer_handlers_chained_with_pushf_and_far_call_reach_the_bios) {
    pc &m = boot({"CHAIN.COM"});
    const uint32_t bios_tick = m.vector(0x08);
    const uint32_t ticks_before = m.cpu().read32(bda::tick_count);
    ASSERT_EQ(m.run_program("CHAIN.COM", 20), stop::program_ended);
    ASSERT_EQ(m.dos().exits().size(), 1u);
    EXPECT_EQ(m.dos().exits()[0].code, 5) << "the second handler saw every tick the first saw";
    // Each tick went on to the BIOS, which counted it and sent the EOI (or
    // the next tick would never have come).
    EXPECT_EQ(m.cpu().read32(bda::tick_count) - ticks_before, m.ticks());
    EXPECT_GE(m.ticks(), 5u);
    EXPECT_EQ(m.pic().master().isr(), 0);
    EXPECT_EQ(m.vector(0x08), bios_tick);
}

// A program that reloads channel 0 gets its ticks at the new rate from the
// write on, in the middle of a run planned up to the next tick at the old
// rate: the first a whole new count after it, and not one lost on the way
// (the BIOS counts each one).  Nothing is looked at on the way: a look at a
// clock would end the run there.
TEST_F(interrupts, a_reload_of_channel0_brings_the_next_tick_at_the_new_rate) {
    pc &m = boot({"FASTTICK.COM"});
    ASSERT_TRUE(m.start("FASTTICK.COM"));
    constexpr uint64_t fast = 4096;
    // The reload's last write is the program's sixth instruction.
    const uint64_t reloaded = m.clock() + 6 * m.config().clocks_per_instruction;
    ASSERT_GT(m.pit().next_tick_after(reloaded) - reloaded, 2 * fast) << "the old rate's tick is not just ahead";
    const uint64_t ticks_then = m.ticks();
    const uint32_t counted_then = m.cpu().read32(bda::tick_count);
    ASSERT_EQ(m.run_until_exit(20), stop::program_ended);
    EXPECT_EQ(m.cpu().read32(bda::tick_count) - counted_then, m.ticks() - ticks_then) << "every tick was served";
    EXPECT_GE(m.ticks() - ticks_then, 8u);
    EXPECT_LT(m.clock() - reloaded, 9 * fast) << "the eight ticks came at the fast rate";
}

TEST_F(interrupts, ctrl_c_raises_int23h_and_an_iret_resumes_the_call) {
    pc &m = boot({"CTRLC.COM"});
    const uint8_t at_prompt = m.dos().indos();
    ASSERT_TRUE(m.type({"Ctrl-C", "x"}));
    ASSERT_EQ(m.run_program("CTRLC.COM", 50), stop::program_ended);
    EXPECT_EQ(m.transcript(), "x1") << "function 08h read the next key after the handler ran once";
    EXPECT_EQ(m.dos().exits()[0].code, 'x');
    EXPECT_NE(m.screen_text().find("^C"), std::string::npos) << "DOS echoes ^C";
    EXPECT_EQ(m.dos().indos(), at_prompt);
}

struct key_read_case {
    const char *program;
    const char *key;
    exit_type type;
    uint8_t code;
};

class key_reads : public test_support::program_bench, public ::testing::WithParamInterface<key_read_case> {};

TEST_P(key_reads, break_keys_by_dos_function) {
    const key_read_case &c = GetParam();
    pc &m = boot({c.program});
    const uint8_t at_prompt = m.dos().indos();
    ASSERT_TRUE(m.start(c.program));
    ASSERT_EQ(m.run_until_key_wait(20), stop::key_wait);
    EXPECT_EQ(m.dos().indos(), 1) << "the waiting call is inside DOS";
    ASSERT_TRUE(m.press_at(m.clock() + 5000, c.key));
    ASSERT_EQ(m.run_until_exit(50), stop::program_ended);
    ASSERT_EQ(m.dos().exits().size(), 1u);
    EXPECT_EQ(m.dos().exits()[0].type, c.type);
    EXPECT_EQ(m.dos().exits()[0].code, c.code);
    EXPECT_EQ(m.dos().indos(), at_prompt);
}

// Function 07h reads Ctrl-C as a key; 08h raises INT 23h, whose DOS default
// ends the program.  A Ctrl-Break sets the break flag, which ends the waiting
// read: 08h takes the break there; 07h returns 03h and leaves the flag, and
// the program's 4Ch takes it (BREAK is ON): ended through INT 23h too.
INSTANTIATE_TEST_SUITE_P(
    dos_console, key_reads,
    ::testing::Values(key_read_case{"READKEY7.COM", "Ctrl-C", exit_type::normal, 3},
                      key_read_case{"READKEY8.COM", "Ctrl-C", exit_type::ctrl_c, 0},
                      key_read_case{"READKEY7.COM", "Ctrl-Break", exit_type::ctrl_c, 0},
                      key_read_case{"READKEY8.COM", "Ctrl-Break", exit_type::ctrl_c, 0},
                      key_read_case{"READKEY8.COM", "q", exit_type::normal, 'q'}),
    // READKEYn.COM waits in DOS function 0nh: "function_08h_Ctrl_Break".
    [](const auto &info) {
        std::string key = info.param.key;
        for (char &c : key) if (!std::isalnum((unsigned char)c)) c = '_';
        return std::string("function_0") + info.param.program[7] + "h_" + key;
    });

// A Ctrl-C typed ahead: DOSBox-X's DOS takes it at console output only; the
// kernel, with BREAK ON, at the program's first call whatever it writes to.
TEST_F(interrupts, ctrl_c_waiting_in_the_keyboard_buffer) {
    const struct { bool dosbox_x; const char *command; exit_type type; const char *file_text; } cases[] = {
        {true, "HELLO.COM", exit_type::ctrl_c, nullptr},  // function 40h on the console checks
        {true, "HELLO.COM > OUT.TXT", exit_type::normal, "hello\r\nworld\r\n"},  // to a file it does not
        {false, "HELLO.COM", exit_type::ctrl_c, nullptr},
        {false, "HELLO.COM > OUT.TXT", exit_type::ctrl_c, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.dosbox_x ? ", DOSBox-X's DOS" : ", the kernel"));
        pc &m = boot({"HELLO.COM"}, [&](pc_config &cfg) { cfg.dosbox_x_break = c.dosbox_x; });
        ASSERT_TRUE(m.start(c.command));
        m.bios().put_key(0x2E03);  // Ctrl-C, as the BIOS stores it
        ASSERT_EQ(m.run_until_exit(10), stop::program_ended);
        EXPECT_EQ(m.dos().exits()[0].type, c.type);
        if (c.file_text) EXPECT_EQ(read_file("OUT.TXT"), c.file_text);
        else EXPECT_EQ(m.transcript(), "");
        if (!c.dosbox_x) EXPECT_EQ(m.dos().calls().size(), 1u) << "the kernel takes it at the first call";
    }
}

// A handler's console call while a console call waits in DOS: DOSBox-X's
// DOS takes it, the kernel's cannot (its functions 01h-0Ch share one stack;
// a real PC crashed here), and neither at the kernel's prompt, where the
// shell waits in such a call.
TEST_F(interrupts, a_handler_calls_dos_while_the_program_waits_in_dos) {
    {
        pc &m = boot({"TICKPRT.COM"}, [](pc_config &c) { c.dosbox_x_break = true; });
        const uint8_t at_prompt = m.dos().indos();
        ASSERT_TRUE(m.start("TICKPRT.COM"));
        ASSERT_EQ(m.run_until_key_wait(20), stop::key_wait);
        ASSERT_EQ(m.run_ticks(5), stop::limit);
        EXPECT_EQ(m.transcript(), "T");
        ASSERT_TRUE(m.type({"k"}));
        ASSERT_EQ(m.run_until_exit(20), stop::program_ended);
        EXPECT_EQ(m.transcript(), "Tk") << "the waiting call went on after the nested one";
        EXPECT_EQ(m.dos().exits()[0].code, 1) << "InDOS as the handler saw it: the waiting call only";
        EXPECT_EQ(m.dos().indos(), at_prompt);
    }
    const struct { const char *program; const char *says; } kernel[] = {
        {"TICKPRT.COM", "function 02h called while function 07h waits in DOS: the kernel's functions 01h-0Ch "
                          "share one stack, and a real PC crashed here: AH=02h"},
        {"TICKRES.COM", "function 02h called while the shell waits for its command line in DOS"},
    };
    for (const auto &c : kernel) {
        SCOPED_TRACE(c.program);
        pc &m = boot({c.program});
        ASSERT_TRUE(m.start(c.program));
        EXPECT_EQ(m.run_ticks(8), stop::failure);
        ASSERT_EQ(m.failures().size(), 1u);
        EXPECT_EQ(m.failures()[0].rfind(c.says, 0), 0u) << m.failures()[0];
        EXPECT_EQ(m.transcript(), "");
        pc_.reset();  // the failure is what this case expects
    }
}

// InDOS as handlers see it: 0 while the program runs outside DOS, 1 while
// it waits in a key read (01h, 07h, 08h).  A Ctrl-Break that comes during
// the wait reaches a program's INT 1Bh through the BIOS's INT 09h with InDOS
// still 1; the handler does not pass it on, so a DOS that hears of a break
// only through INT 1Bh never hears of it, and the read goes on to return
// the next key.
TEST_F(interrupts, indos_and_a_ctrl_break_while_a_key_read_waits_in_dos) {
    for (const char *program : {"INDOS1.COM", "INDOS7.COM", "INDOS8.COM"}) {
        SCOPED_TRACE(program);
        pc &m = boot({program}, [](pc_config &c) { c.break_through_int1bh = true; });
        ASSERT_TRUE(m.start(program));
        const uint16_t psp = m.dos().current_psp();
        auto note = [&](uint16_t at) { return m.cpu().read8(linear(psp, at)); };
        ASSERT_EQ(m.run_until_key_wait(20), stop::key_wait);
        ASSERT_EQ(m.run_ticks(3), stop::limit);
        const uint64_t calls_before = m.dos().calls().size();
        ASSERT_TRUE(m.press_at(m.clock() + 100, "Ctrl-Break"));
        ASSERT_EQ(m.run_ticks(2), stop::limit);
        ASSERT_EQ(m.run_until_key_wait(5), stop::key_wait) << "still waiting after the break";
        EXPECT_EQ(note(0x113), 1) << "one Ctrl-Break reached INT 1Bh";
        EXPECT_EQ(note(0x112), 1) << "InDOS at the break";
        EXPECT_EQ(m.dos().calls().size(), calls_before) << "no DOS call from the break's path";
        ASSERT_TRUE(m.type({"x"}));
        ASSERT_EQ(m.run_until_exit(10), stop::program_ended);
        EXPECT_EQ(m.dos().exits()[0].type, exit_type::normal);
        EXPECT_EQ(m.dos().exits()[0].code, 'x') << "the key the read waited for, not the BIOS's 0000h";
        EXPECT_EQ(note(0x110), 0) << "InDOS outside DOS";
        EXPECT_EQ(note(0x111), 1) << "InDOS during the wait";
        EXPECT_EQ(note(0x114), 0) << "InDOS after the call";
        EXPECT_EQ(m.transcript(), std::string(program) == "INDOS1.COM" ? "x" : "");
        EXPECT_EQ(m.dos().indos(), 0);
    }
}

// The BIOS's side is the same for every DOS: the buffer emptied but for the
// word 0000h and the flag set before INT 1Bh.  What the program's end then
// meets is DOS's: the kernel's 4Ch takes the flag the handler left (BREAK
// is ON), "^C" and the program ended through INT 23h; DOSBox-X's DOS had
// no console output to act at, and the program ends with the flag as code.
TEST_F(interrupts, ctrl_break_reaches_int1bh_through_the_bios_int09h) {
    for (const bool dosbox_x : {false, true}) {
        SCOPED_TRACE(dosbox_x ? "DOSBox-X's DOS" : "the kernel");
        pc &m = boot({"BRK.COM"}, [&](pc_config &c) { c.dosbox_x_break = dosbox_x; });
        ASSERT_TRUE(m.start("BRK.COM"));
        const uint16_t psp = m.dos().current_psp();
        auto note = [&](uint16_t at) { return m.cpu().read8(linear(psp, at)); };
        ASSERT_EQ(m.run_ticks(3), stop::limit);
        ASSERT_TRUE(m.press_at(m.clock() + 100, "Ctrl-Break"));
        ASSERT_EQ(m.run_until_exit(20), stop::program_ended);
        EXPECT_EQ(note(0x114), 1) << "one Ctrl-Break reached INT 1Bh";
        EXPECT_EQ(note(0x110), 0x80) << "the BIOS set the break flag before raising INT 1Bh";
        EXPECT_EQ(note(0x111), 1) << "and emptied the buffer";
        EXPECT_EQ(m.cpu().read16(linear(psp, 0x112)), 0x0000) << "but for a 0000 word";
        EXPECT_EQ(m.pic().master().isr(), 0);
        const program_exit &e = m.dos().exits()[0];
        EXPECT_EQ(e.type, dosbox_x ? exit_type::normal : exit_type::ctrl_c);
        EXPECT_EQ(e.code, dosbox_x ? 0x80 : 0);
        EXPECT_EQ(m.shown().find("^C") != std::string::npos, !dosbox_x);
        EXPECT_EQ(m.cpu().read8(bda::break_flag) & 0x80, dosbox_x ? 0x80 : 0);
    }
}

// The kernel's shell waits for its command line inside a DOS read: InDOS is
// 1 at its prompt (0 while a program runs outside DOS), and a Ctrl-Break
// there is taken at once, "^C" shown, the flag cleared, the keys typed
// before it gone; one a program left set is taken when the shell is back.
// DOSBox-X's shell is no DOS program: InDOS 0, nothing shown.
TEST_F(interrupts, the_shell_waits_in_dos_at_its_prompt) {
    for (const bool dosbox_x : {false, true}) {
        SCOPED_TRACE(dosbox_x ? "DOSBox-X's DOS" : "the kernel");
        pc &m = boot({"HELLO.COM"}, [&](pc_config &c) { c.dosbox_x_break = dosbox_x; });
        EXPECT_EQ(m.dos().indos(), dosbox_x ? 0 : 1);
        ASSERT_TRUE(m.press_at(m.clock() + 100, "a"));
        ASSERT_TRUE(m.press_at(m.clock() + 20000, "Ctrl-Break"));
        ASSERT_EQ(m.run_ticks(2), stop::limit);
        EXPECT_EQ(m.shown(), dosbox_x ? "" : "^C\r\n");
        EXPECT_EQ(m.cpu().read8(bda::break_flag) & 0x80, 0) << "taken, or cleared by DOSBox-X's INT 1Bh";
        EXPECT_EQ(m.bios().peek_key(), dosbox_x ? std::optional<uint16_t>(0x0000) : std::nullopt);
        // A break a program leaves set: the next command line meets it.
        m.cpu().write8(bda::break_flag, 0x80);
        ASSERT_EQ(m.run_program("HELLO.COM", 10), stop::program_ended);
        EXPECT_EQ(m.dos().exits()[0].type, exit_type::normal) << "the shell took it, not the program";
        EXPECT_EQ(m.shown(), std::string(dosbox_x ? "" : "^C\r\n^C\r\n") + "hello\r\nworld\r\n");
        EXPECT_EQ(m.dos().indos(), dosbox_x ? 0 : 1);
    }
}

// The disk of drive C: is on IRQ 14, behind the master's line 2: while IRQ 0
// or 1 is in service and unacknowledged its interrupt cannot come, and a DOS
// call that needs the disk stops the run, as a PC stands still there (and a
// real one later wrote a broken FAT).  After the EOI the same write is
// fine, and the null device is no disk.
TEST_F(interrupts, a_disk_transfer_waits_behind_an_unacknowledged_interrupt) {
    const struct {
        const char *program;
        bool ctrl_break;       // the handler is INT 1Bh's (else INT 08h's)
        const char *failure;   // how the run stops, or nullptr: the program ends
        const char *file;      // DISKIRQ.TXT as written, or nullptr: none
    } cases[] = {
        {"DISKIRQ0.COM", true, "a disk transfer while IRQ 1 is in service: a real PC stands still here: AH=3Ch", nullptr},
        {"DISKIRQ1.COM", false, "a disk transfer while IRQ 0 is in service: a real PC stands still here: AH=3Ch", nullptr},
        {"DISKIRQ2.COM", false, nullptr, "IRQ\r\n"},
        {"DISKIRQ3.COM", true, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        std::filesystem::remove(drive_ / "DISKIRQ.TXT");  // one drive for all the cases
        pc &m = boot({c.program});
        ASSERT_TRUE(m.start(c.program));
        if (c.ctrl_break) {  // the program waits outside DOS
            ASSERT_EQ(m.run_ticks(3), stop::limit);
            ASSERT_TRUE(m.press_at(m.clock() + 100, "Ctrl-Break"));
        }
        if (c.failure) {
            EXPECT_EQ(m.run_until_exit(20), stop::failure);
            ASSERT_EQ(m.failures().size(), 1u);
            EXPECT_EQ(m.failures()[0].rfind(c.failure, 0), 0u) << m.failures()[0];
            EXPECT_TRUE(m.dos().exits().empty());
            pc_.reset();  // the failure is what this case expects
        } else {
            ASSERT_EQ(m.run_until_exit(20), stop::program_ended);
            EXPECT_EQ(m.dos().exits()[0].type, exit_type::normal);
        }
        if (c.file) EXPECT_EQ(read_file("DISKIRQ.TXT"), c.file);
        else EXPECT_FALSE(std::filesystem::exists(drive_ / "DISKIRQ.TXT"));
    }
}

TEST_F(interrupts, irq11_is_taken_at_the_exact_instruction) {
    pc &m = boot({"CHAIN.COM"});
    ASSERT_TRUE(m.start("CHAIN.COM"));
    ASSERT_EQ(m.run_instructions(1), stop::limit);
    const registers at = m.regs();
    m.irq_at(m.clock(), 11);
    ASSERT_EQ(m.run_instructions(1), stop::limit);
    const registers in_handler = m.regs();
    EXPECT_EQ(in_handler.cs, rom_segment);
    EXPECT_EQ(in_handler.ip, uint16_t(m.vector(0x73)) + 1) << "one instruction into the INT 73h handler";
    const uint32_t frame = linear(in_handler.ss, uint16_t(in_handler.sp() + 2));  // above the pushed AX
    EXPECT_EQ(m.cpu().read16(frame), at.ip);
    EXPECT_EQ(m.cpu().read16(frame + 2), at.cs);
    EXPECT_EQ(m.pic().slave().isr(), 0x08);
    ASSERT_EQ(m.run_instructions(10), stop::limit);
    EXPECT_EQ(m.pic().slave().isr(), 0) << "the BIOS default handler sent both EOIs";
    EXPECT_EQ(m.pic().master().isr() & 0x04, 0);
}

// IRQ 11 and a program's own INT 73h reach the same handler; the BIOS's
// INT 73h, to which it passes them on, ends a hardware one at both
// controllers, and is harmless after a software one.
TEST_F(interrupts, int73h_from_irq11_and_from_an_int_instruction) {
    pc &m = boot({"IRQ73.COM"});
    ASSERT_TRUE(m.start("IRQ73.COM"));
    ASSERT_EQ(m.run_ticks(2), stop::limit);
    EXPECT_EQ(m.pic().master().isr(), 0);
    m.irq_at(m.clock() + 1000, 11);
    ASSERT_EQ(m.run_until_exit(5), stop::program_ended);
    EXPECT_EQ(m.dos().exits()[0].code, 2) << "the INT instruction and IRQ 11";
    EXPECT_EQ(m.pic().slave().isr(), 0);
    EXPECT_EQ(m.pic().master().isr(), 0);
    const uint64_t ticks = m.ticks();
    ASSERT_EQ(m.run_ticks(3), stop::limit);
    EXPECT_EQ(m.ticks(), ticks + 3) << "the timer still gets through the master";
}

// Requests on both controllers at one clock are taken by priority: IRQ 1,
// then the slave's (cascade input 2) from IRQ 8 on, then IRQ 3 and up.  Each
// default handler's EOIs let the next one in.
TEST_F(interrupts, irqs_through_both_controllers_by_priority) {
    pc &m = boot([](pc_config &c) { c.trace = true; });
    write_file("SPIN.COM", std::string("\xEB\xFE", 2));  // JMP $
    ASSERT_TRUE(m.start("SPIN.COM"));
    ASSERT_EQ(m.run_instructions(10), stop::limit);
    const uint64_t at = m.clock() + 10;
    for (int irq : {3, 12, 4, 11, 9}) m.irq_at(at, irq);
    ASSERT_EQ(m.run_instructions(200), stop::limit);
    std::vector<std::string> taken;
    for (const std::string &line : m.trace())
        if (const auto p = line.find("IRQ -> INT "); p != std::string::npos) taken.push_back(line.substr(p + 11, 3));
    EXPECT_EQ(taken, (std::vector<std::string>{"71h", "73h", "74h", "0Bh", "0Ch"}));
    EXPECT_EQ(m.pic().master().isr(), 0);
    EXPECT_EQ(m.pic().slave().isr(), 0);
}

// A stop at an address also catches the first instruction of a handler that
// an interrupt enters, before it runs.
TEST_F(interrupts, a_stop_at_a_handler_entry_catches_the_interrupt_entering_it) {
    pc &m = boot({"CHAIN.COM"});
    ASSERT_TRUE(m.start("CHAIN.COM"));
    ASSERT_EQ(m.run_instructions(1), stop::limit);
    const registers at = m.regs();
    const uint32_t handler = m.vector(0x73);
    m.irq_at(m.clock(), 11);
    ASSERT_EQ(m.run_until_address(uint16_t(handler >> 16), uint16_t(handler), 1), stop::address);
    const registers entry = m.regs();
    EXPECT_EQ(linear(entry.cs, entry.ip), linear(uint16_t(handler >> 16), uint16_t(handler)));
    const uint32_t frame = linear(entry.ss, entry.sp());
    EXPECT_EQ(m.cpu().read16(frame), at.ip) << "the interrupt frame is on the stack, nothing more";
    EXPECT_EQ(m.cpu().read16(frame + 2), at.cs);
}

TEST_F(interrupts, no_interrupt_between_sti_mov_ss_and_mov_sp) {
    pc &m = boot();
    // CLI; MOV AX,SS; STI; MOV SS,AX; MOV SP,SP; JMP $
    write_file("SHADOW.COM", std::string("\xFA\x8C\xD0\xFB\x8E\xD0\x89\xE4\xEB\xFE", 10));
    ASSERT_TRUE(m.start("SHADOW.COM"));
    ASSERT_EQ(m.run_instructions(2), stop::limit);
    m.irq_at(m.clock(), 11);  // waits for IF
    ASSERT_EQ(m.run_instructions(4), stop::limit);
    const registers r = m.regs();
    ASSERT_EQ(r.cs, rom_segment) << "in the INT 73h handler";
    const uint32_t frame = linear(r.ss, uint16_t(r.sp() + 2));  // above the pushed AX
    EXPECT_EQ(m.cpu().read16(frame), 0x108) << "taken only before the JMP";
}

}  // namespace
}  // namespace bench
