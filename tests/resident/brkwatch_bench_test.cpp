// brkwatch on the bench: installation with its direct timer hook, the hooks
// kept first while Armed, the tone and the date line on Ctrl-Break (not
// passed on), the unload in both states and the window in which no tick may
// run int8h.
#include "bench/hook_chain.h"
#include "break_bench.h"

namespace resident_tests {
namespace {

using bench::exit_type;

const std::string brkwatch = "BRKWATCH.COM";
const std::string prompt = "ID 0 is already used by QUENTAXORESIDENT\r\n[U]nload or terminate?\r\n";

class brkwatch_bench : public program_bench {
protected:
    uint32_t hdr(uint16_t psp, const char *name) { return far(psp, symbol(brkwatch, name)); }
    uint32_t var(uint16_t psp, const char *name) { return at(psp, brkwatch, name); }
    void expect_private_stack_idle(pc &m, uint16_t psp) {
        EXPECT_EQ(m.cpu().read16(var(psp, "mysp")), symbol(brkwatch, "private_stack_top"));
        EXPECT_EQ(m.cpu().read8(var(psp, "private_stack_busy")), 0);
    }
    // The three vectors brkwatch holds while Armed.
    void expect_armed(pc &m, uint16_t psp) {
        EXPECT_EQ(m.vector(0x2D), hdr(psp, "int2dh_hdr"));
        EXPECT_EQ(m.vector(0x1B), hdr(psp, "int23h_hdr"));
        EXPECT_EQ(m.vector(0x08), hdr(psp, "int8h"));
    }
};

TEST_F(brkwatch_bench, installs_with_four_vectors_and_reports_two) {
    pc &m = boot(break_programs, break_config(true));
    const uint32_t old2d = m.vector(0x2D), old1b = m.vector(0x1B), old08 = m.vector(0x08), old09 = m.vector(0x09);
    uint16_t psp = 0;
    const std::string out = output_of(m, brkwatch, exit_type::resident, &psp);
    const uint32_t hdr2d = hdr(psp, "int2dh_hdr"), hdr1b = hdr(psp, "int23h_hdr");
    EXPECT_EQ(out, "Installed successfully with id 0, vector addr " + far_text(hdr2d) + ", " + far_text(hdr1b) +
                       "; old vector addr=" + far_text(old2d) + ", " + far_text(old1b) + "\r\n");
    expect_armed(m, psp);
    EXPECT_EQ(m.vector(0x09), hdr(psp, "int09h_hdr")) << "the keyboard tail, not in the report";
    EXPECT_EQ(m.cpu().read32(var(psp, "int09h_hdr") + bench::hook_prev_offset), old09);
    EXPECT_EQ(m.cpu().read32(var(psp, "prev8")), old08);
    EXPECT_EQ(m.cpu().read32(var(psp, "int23h_hdr") + bench::hook_prev_offset), old1b);
    EXPECT_EQ(m.cpu().read32(var(psp, "int23h_hdr") + 13), hdr(psp, "int23h"));
    EXPECT_EQ(m.dos().exits().back().resident_paragraphs, uint16_t((symbol(brkwatch, "__resident_end") + 15) / 16));
    // Ticks go on to the BIOS through prev8.
    const uint32_t bios = bios_ticks(m);
    ASSERT_EQ(m.run_ticks(10), stop::limit);
    EXPECT_EQ(bios_ticks(m), bios + 10);
    expect_no_stray_writes(m);
}

// int8h runs on the interrupted stack: the interrupted program sees every
// register as it left it, and the previous handler is entered with the
// registers and flags of the tick (it is reached by a jump, and its IRET
// returns to the program).  After a break, an int8h that comes back into
// the vector (memregs puts back the vector it saved while brkwatch was
// Armed) only passes the tick on: it pushes nothing and leaves later hooks
// in place.
struct tick_case {
    const char *name;
    bool disarmed_and_put_back;
};
class brkwatch_tick : public brkwatch_bench, public ::testing::WithParamInterface<tick_case> {};

TEST_P(brkwatch_tick, changes_no_register_or_flag) {
    const bool put_back = GetParam().disarmed_and_put_back;
    pc &m = boot(break_programs, break_config(true));
    uint16_t psp = 0;
    output_of(m, brkwatch, exit_type::resident, &psp);
    const uint32_t int8h = hdr(psp, "int8h");
    uint32_t later2d = 0, later1b = 0;
    if (put_back) {
        press_break(m, 10 * ms, 30);
        run(m, "HOOKER.COM HDR 2D 1B", exit_type::resident);
        later2d = m.vector(0x2D), later1b = m.vector(0x1B);
        m.cpu().write32(4 * 0x08, int8h);
    }
    const spinner spin = start_regspin(m);
    const bench::registers before = m.regs();
    const uint32_t bios = m.cpu().read32(var(psp, "prev8"));
    ASSERT_EQ(m.run_until_address(psp, uint16_t(int8h), 2), stop::address);
    const uint16_t entry_sp = m.regs().sp();
    uint16_t lowest = entry_sp;
    for (int k = 0; k < 100 && far(m.regs().cs, m.regs().ip) != bios; ++k) {
        ASSERT_EQ(m.run_instructions(1), stop::limit);
        lowest = std::min(lowest, m.regs().sp());
    }
    ASSERT_EQ(far(m.regs().cs, m.regs().ip), bios);
    bench::registers expected = before;
    expected.esp = before.esp - 6;  // the INT frame, nothing else
    expected.eflags = before.eflags & ~0x300u;  // IF and TF clear, as the interrupt entry left them
    const bench::registers at_bios = m.regs();
    expect_registers(expected, at_bios, before.eax, before.ecx, before.edx, before.edi);
    EXPECT_EQ(at_bios.eflags & 0xFFFF, expected.eflags & 0xFFFF);
    if (put_back) EXPECT_EQ(lowest, entry_sp) << "nothing pushed on the interrupted stack";
    ASSERT_EQ(m.run_ticks(20), stop::limit);
    ASSERT_TRUE(back_in_the_loop(m, spin));
    expect_registers(before, m.regs(), before.eax, before.ecx, before.edx, before.edi);
    if (put_back) {
        EXPECT_EQ(m.vector(0x08), int8h);
        EXPECT_EQ(m.vector(0x2D), later2d) << "a later hook stays";
        EXPECT_EQ(m.vector(0x1B), later1b);
    } else {
        expect_armed(m, psp);
    }
    expect_no_stray_writes(m);
}

INSTANTIATE_TEST_SUITE_P(states, brkwatch_tick,
                         ::testing::Values(tick_case{"armed", false}, tick_case{"disarmed_and_put_back", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// While Armed, a later hook on INT 2Dh or INT 1Bh is thrown out at the next
// tick; after the first break the vectors stay as later programs set them.
TEST_F(brkwatch_bench, armed_it_throws_out_later_hooks_and_disarmed_it_leaves_them) {
    pc &m = boot(break_programs, break_config(true));
    uint16_t psp = 0, hooker = 0;
    run(m, brkwatch, exit_type::resident);
    psp = m.dos().exits().back().psp;
    output_of(m, "HOOKER.COM HDR 2D 1B", exit_type::resident, &hooker);
    ASSERT_EQ(m.run_ticks(1), stop::limit);
    expect_armed(m, psp);
    EXPECT_EQ(m.cpu().read32(at(hooker, "HOOKER.COM", "headers") + 2), hdr(psp, "int2dh_hdr"))
        << "the thrown-out header stays in memory, leading on to brkwatch";

    // The break at the DOS prompt.
    const uint32_t old08 = m.cpu().read32(var(psp, "prev8"));
    ASSERT_TRUE(m.at_prompt());
    press_break(m, 10 * ms, 30);
    EXPECT_EQ(m.vector(0x08), old08) << "disarmed";
    uint16_t later = 0;
    output_of(m, "HOOKER.COM HDR 2D 1B", exit_type::resident, &later);
    ASSERT_EQ(m.run_ticks(5), stop::limit);
    const uint32_t headers = symbol("HOOKER.COM", "headers");
    EXPECT_EQ(m.vector(0x2D), far(later, headers));
    EXPECT_EQ(m.vector(0x1B), far(later, headers + 17));
    expect_no_stray_writes(m);
}

// The break: prev8 into INT 08h, 1600 Hz for one second of DOS time, then
// the date line; the earlier INT 1Bh handler never hears of it.
TEST_F(brkwatch_bench, a_break_disarms_sounds_a_second_then_prints_the_date_and_is_not_passed_on) {
    pc &m = boot(break_programs, break_config(true));
    uint16_t count = 0, psp = 0;
    output_of(m, "BRKCOUNT.COM", exit_type::resident, &count);
    output_of(m, brkwatch, exit_type::resident, &psp);
    const uint32_t old08 = m.cpu().read32(var(psp, "prev8"));
    const spinner spin = start_regspin(m);
    const bench::registers before = m.regs();
    const size_t transcript_before = m.transcript().size();

    m.press_at(m.clock() + 10 * ms, "Ctrl-Break");
    ASSERT_EQ(m.run_until_address(psp, uint16_t(symbol(brkwatch, "_Z13sound_divisort")), 10), stop::address);
    EXPECT_EQ(m.vector(0x08), old08) << "the timer vector goes back before the tone";
    ASSERT_EQ(m.run_until_address(psp, uint16_t(symbol(brkwatch, "_Z7nosoundv")), 40), stop::address);
    EXPECT_EQ(m.transcript().size(), transcript_before) << "the tone comes before the line";
    ASSERT_TRUE(back_in_the_loop(m, spin));
    EXPECT_EQ(m.transcript().substr(transcript_before), "01.01.2000\r\n");
    EXPECT_EQ(m.cpu().read16(at(count, "BRKCOUNT.COM", "break_count")), 0) << "not passed on";
    const auto tones = tones_since(m, 0);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].divisor, divisor_of(1600));
    // sleep(1) ends on the DOS clock, which moves in ticks of 55 ms.
    EXPECT_GE(tones[0].ms(), 1000 - 100);
    EXPECT_LE(tones[0].ms(), 1000 + 60);
    expect_registers(before, m.regs(), before.eax, before.ecx, before.edx, before.edi);
    expect_private_stack_idle(m, psp);
    expect_no_stray_writes(m);
}

TEST_F(brkwatch_bench, a_second_break_gives_the_same_again_and_ctrl_c_gives_nothing) {
    pc &m = boot(break_programs, break_config(false, {2031, 12, 9}));
    run(m, brkwatch, exit_type::resident);
    const spinner spin = start_regspin(m);
    const size_t transcript_before = m.transcript().size();
    m.press_at(m.clock() + 10 * ms, "Ctrl-C");
    ASSERT_EQ(m.run_ticks(10), stop::limit);
    EXPECT_TRUE(m.speaker().empty());
    press_break(m, 10 * ms, 30);
    press_break(m, 10 * ms, 30);
    ASSERT_TRUE(back_in_the_loop(m, spin));
    EXPECT_EQ(m.transcript().substr(transcript_before), "09.12.2031\r\n09.12.2031\r\n");
    const auto tones = tones_since(m, 0);
    ASSERT_EQ(tones.size(), 2u);
    for (const auto &t : tones) {
        EXPECT_EQ(t.divisor, divisor_of(1600));
        EXPECT_NEAR(t.ms(), 1000, 100);
    }
}

// The break's word comes off the head of the BIOS key buffer wherever the
// head is, the buffer's last word too (the head goes round to its start); a
// key at the head, or an empty buffer, is left alone.  PROBE raises INT 1Bh
// itself, so that the buffer holds what the test put there (the BIOS's
// Ctrl-Break always leaves the word at the buffer's start).
struct key_word_case {
    const char *name;
    uint16_t head, tail;  // offsets in the BIOS data segment: 001Eh to 003Ch
    uint16_t at_head;     // the word the head points at
    uint16_t head_after;
};
class brkwatch_key_word : public brkwatch_bench, public ::testing::WithParamInterface<key_word_case> {};

TEST_P(brkwatch_key_word, the_break_word_comes_off_the_head_and_nothing_else_does) {
    const key_word_case &c = GetParam();
    constexpr uint32_t bios_data = 0x400, head_at = bios_data + 0x1A, tail_at = bios_data + 0x1C;
    pc &m = boot(break_programs, break_config(true));
    run(m, brkwatch, exit_type::resident);
    ASSERT_TRUE(m.start("PROBE.COM 1234 1B"));
    const uint16_t probe = m.dos().current_psp();
    ASSERT_EQ(m.run_until_address(probe, uint16_t(symbol("PROBE.COM", "probe1b_before")), 10), stop::address);
    m.cpu().write16(head_at, c.head);
    m.cpu().write16(tail_at, c.tail);
    m.cpu().write16(bios_data + c.head, c.at_head);
    ASSERT_EQ(m.run_until_address(probe, uint16_t(symbol("PROBE.COM", "probe1b_after")), 40), stop::address);
    EXPECT_EQ(m.cpu().read16(head_at), c.head_after);
    EXPECT_EQ(m.cpu().read16(tail_at), c.tail);
    EXPECT_EQ(m.cpu().read16(bios_data + c.head), c.at_head) << "the word itself stays where it was";
}

INSTANTIATE_TEST_SUITE_P(heads, brkwatch_key_word,
                         ::testing::Values(key_word_case{"at_the_start", 0x1E, 0x20, 0x0000, 0x20},
                                           key_word_case{"at_the_last_word", 0x3C, 0x1E, 0x0000, 0x1E},
                                           key_word_case{"a_key_at_the_head", 0x3C, 0x1E, 0x1E61, 0x3C},
                                           key_word_case{"empty", 0x3C, 0x3C, 0x0000, 0x3C}),
                         [](const auto &info) { return std::string(info.param.name); });

// The unload in either state leaves all three vectors as they were before
// the install; only "u" unloads.
struct unload_case {
    const char *name;
    const char *key;
    bool disarmed_first, unloads;
};
class brkwatch_unload : public brkwatch_bench, public ::testing::WithParamInterface<unload_case> {};

TEST_P(brkwatch_unload, only_u_unloads_armed_or_disarmed) {
    const unload_case &c = GetParam();
    pc &m = boot(break_programs, break_config(true));
    const uint32_t old2d = m.vector(0x2D), old1b = m.vector(0x1B), old08 = m.vector(0x08), old09 = m.vector(0x09);
    const std::string memory_before = chain_text(m);
    uint16_t psp = 0;
    output_of(m, brkwatch, exit_type::resident, &psp);
    if (c.disarmed_first) {
        press_break(m, 10 * ms, 30);  // at the DOS prompt
        ASSERT_EQ(m.vector(0x08), old08);
    }
    m.type({c.key});
    const std::string out = output_of(m, brkwatch, exit_type::normal);
    if (!c.unloads) {
        EXPECT_EQ(out, prompt);
        ASSERT_EQ(m.run_ticks(2), stop::limit);
        EXPECT_EQ(m.vector(0x2D), hdr(psp, "int2dh_hdr"));
        EXPECT_EQ(m.vector(0x1B), hdr(psp, "int23h_hdr"));
        EXPECT_EQ(m.vector(0x08), c.disarmed_first ? old08 : hdr(psp, "int8h")) << "in its state";
        EXPECT_EQ(m.vector(0x09), hdr(psp, "int09h_hdr"));
        return;
    }
    EXPECT_EQ(out, prompt + "Unloading\r\nSuccessfully\r\n");
    ASSERT_EQ(m.run_ticks(2), stop::limit);
    EXPECT_EQ(m.vector(0x2D), old2d);
    EXPECT_EQ(m.vector(0x1B), old1b);
    EXPECT_EQ(m.vector(0x08), old08);
    EXPECT_EQ(m.vector(0x09), old09);
    if (!c.disarmed_first) EXPECT_EQ(chain_text(m), memory_before);
    expect_no_stray_writes(m);
}

INSTANTIATE_TEST_SUITE_P(
    states, brkwatch_unload,
    ::testing::Values(unload_case{"armed_u", "u", false, true}, unload_case{"disarmed_u", "u", true, true},
                      unload_case{"armed_U", "U", false, false}, unload_case{"disarmed_U", "U", true, false},
                      unload_case{"armed_x", "x", false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// int8h must not run between the first unhook and the INT 08h write, or it
// puts the hooks back.  A tick injected at every instruction of the unload,
// from brkwatch's INT 2Dh header to the return to the caller, never does.
TEST_F(brkwatch_bench, a_tick_at_any_instruction_of_the_unload_puts_no_hook_back) {
    constexpr uint64_t cpi = 4;  // clocks per instruction (pc_config's default)
    auto start_unload = [&](pc &m, uint16_t &psp, uint32_t olds[3]) {
        olds[0] = m.vector(0x2D), olds[1] = m.vector(0x1B), olds[2] = m.vector(0x08);
        output_of(m, brkwatch, exit_type::resident, &psp);
        m.type({"u"});
        EXPECT_TRUE(m.start(brkwatch));
        const uint16_t hdr_off = uint16_t(symbol(brkwatch, "int2dh_hdr"));
        EXPECT_EQ(m.run_until_address(psp, hdr_off, 10), stop::address);  // the installation check
        m.run_instructions(1);
        return m.run_until_address(psp, hdr_off, 10) == stop::address;     // function 02h
    };

    // The length of the path: from the header to the caller's next instruction.
    uint64_t path = 0;
    {
        pc &m = boot(break_programs, break_config());
        uint16_t psp = 0;
        uint32_t olds[3];
        ASSERT_TRUE(start_unload(m, psp, olds));
        const bench::registers r = m.regs();
        const uint32_t frame = bench::linear(r.ss, r.sp());
        const uint16_t ret_ip = m.cpu().read16(frame), ret_cs = m.cpu().read16(frame + 2);
        const uint64_t from = m.instructions();
        ASSERT_EQ(m.run_until_address(ret_cs, ret_ip, 10), stop::address);
        path = m.instructions() - from;
    }
    ASSERT_GT(path, 50u);

    for (uint64_t k = 0; k < path; ++k) {
        SCOPED_TRACE("tick before instruction " + std::to_string(k));
        pc &m = boot(break_programs, break_config());
        uint16_t psp = 0;
        uint32_t olds[3];
        ASSERT_TRUE(start_unload(m, psp, olds));
        m.irq_at(m.clock() + k * cpi, 0);
        ASSERT_EQ(m.run_until_exit(10), stop::program_ended);
        ASSERT_EQ(m.run_ticks(2), stop::limit);
        ASSERT_EQ(m.vector(0x2D), olds[0]);
        ASSERT_EQ(m.vector(0x1B), olds[1]);
        ASSERT_EQ(m.vector(0x08), olds[2]);
    }
}

}  // namespace
}  // namespace resident_tests
