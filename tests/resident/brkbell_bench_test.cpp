// brkbell on the bench: installation and the Russian messages, the prompt and
// its keys, the beep and the date line on Ctrl-Break and the break passed on,
// the timer vector written back, and how it meets tickhorn.
#include "bench/hook_chain.h"
#include "break_bench.h"
#include "tests/support/text_files.h"

namespace resident_tests {
namespace {

using bench::exit_type;

const std::string brkbell = "BRKBELL.COM";
const std::string prompt = cp866("ID 0 уже занят VYRD\nВыгрузить? (y/n)\n");

class brkbell_bench : public program_bench {
protected:
    uint32_t hdr(uint16_t psp, const char *name) { return far(psp, symbol(brkbell, name)); }
    uint32_t var(uint16_t psp, const char *name) { return at(psp, brkbell, name); }

    // BRKCOUNT, then brkbell: the break's earlier handler counts.
    struct installed {
        uint16_t count_psp, psp;
    };
    installed install_with_counter(pc &m) {
        installed i{};
        output_of(m, "BRKCOUNT.COM", exit_type::resident, &i.count_psp);
        output_of(m, brkbell, exit_type::resident, &i.psp);
        return i;
    }
    uint16_t breaks_counted(pc &m, const installed &i) {
        return m.cpu().read16(at(i.count_psp, "BRKCOUNT.COM", "break_count"));
    }
    void expect_private_stack_idle(pc &m, uint16_t psp) {
        EXPECT_EQ(m.cpu().read16(var(psp, "mysp")), symbol(brkbell, "private_stack_top"));
        EXPECT_EQ(m.cpu().read8(var(psp, "private_stack_busy")), 0);
    }
};

TEST_F(brkbell_bench, installs_at_zero_behind_its_headers_and_captures_the_timer_vector) {
    pc &m = boot(break_programs, break_config(true));
    const uint32_t old2d = m.vector(0x2D), old1b = m.vector(0x1B), old08 = m.vector(0x08), old09 = m.vector(0x09);
    uint16_t psp = 0;
    const std::string out = output_of(m, brkbell, exit_type::resident, &psp);

    const uint32_t hdr2d = hdr(psp, "int2dh_hdr"), hdr1b = hdr(psp, "int1Bh_hdr");
    EXPECT_EQ(out, "ID=0, 2D=" + far_text(hdr2d) + ", 1B=" + far_text(hdr1b) + ", old 2D=" + far_text(old2d) +
                       ", old 1B=" + far_text(old1b) + "\r\n");
    EXPECT_EQ(m.vector(0x2D), hdr2d);
    EXPECT_EQ(m.vector(0x1B), hdr1b);
    EXPECT_EQ(m.vector(0x08), old08) << "INT 08h is not hooked";
    EXPECT_EQ(m.vector(0x09), hdr(psp, "int09h_hdr")) << "the keyboard tail, not in the report";
    EXPECT_EQ(m.cpu().read32(var(psp, "int09h_hdr") + bench::hook_prev_offset), old09);
    EXPECT_EQ(m.cpu().read32(var(psp, "prev8")), old08);
    EXPECT_EQ(m.cpu().read32(var(psp, "int1Bh_hdr") + bench::hook_prev_offset), old1b);
    EXPECT_EQ(m.cpu().read32(var(psp, "int1Bh_hdr") + 13), hdr(psp, "int1Bh"));
    // DOS's busy flags, learnt once: the critical-error flag, the byte below
    // the InDOS address of function 34h.
    EXPECT_EQ(m.cpu().read32(var(psp, "dos_busy_flags")), far(bench::dos::data_segment, bench::dos::indos_offset - 1));
    EXPECT_EQ(m.dos().exits().back().resident_paragraphs, uint16_t((symbol(brkbell, "__resident_end") + 15) / 16));
    expect_no_stray_writes(m);
}

// The Russian messages are stored in code page 866; "y" alone unloads.
struct key_case {
    const char *key;
    bool unloads;
};
class brkbell_keys : public brkbell_bench, public ::testing::WithParamInterface<key_case> {};

TEST_P(brkbell_keys, the_prompt_is_russian_and_only_y_unloads) {
    pc &m = boot(break_programs, break_config(true));
    const uint32_t old2d = m.vector(0x2D), old1b = m.vector(0x1B), old08 = m.vector(0x08), old09 = m.vector(0x09);
    const std::string memory_before = chain_text(m);
    uint16_t psp = 0;
    output_of(m, brkbell, exit_type::resident, &psp);
    m.type({GetParam().key});
    const std::string out = output_of(m, brkbell, exit_type::normal);
    if (!GetParam().unloads) {
        EXPECT_EQ(out, crlf(prompt));
        EXPECT_EQ(m.vector(0x2D), hdr(psp, "int2dh_hdr"));
        EXPECT_EQ(m.vector(0x1B), hdr(psp, "int1Bh_hdr"));
        EXPECT_EQ(m.vector(0x09), hdr(psp, "int09h_hdr"));
        return;
    }
    EXPECT_EQ(out, crlf(prompt + cp866("Выгружается...\nЗавершено\n")));
    EXPECT_EQ(m.vector(0x2D), old2d);
    EXPECT_EQ(m.vector(0x1B), old1b);
    EXPECT_EQ(m.vector(0x08), old08);
    EXPECT_EQ(m.vector(0x09), old09);
    EXPECT_EQ(chain_text(m), memory_before);
    expect_no_stray_writes(m);
}

INSTANTIATE_TEST_SUITE_P(keys, brkbell_keys,
                         ::testing::Values(key_case{"y", true}, key_case{"Y", false}, key_case{"u", false},
                                           key_case{"n", false}, key_case{"F1", false}),
                         [](const auto &info) { return std::string(info.param.key); });

TEST_F(brkbell_bench, no_free_number_is_reported_in_russian) {
    pc &m = boot(break_programs, break_config());
    run(m, "MUXCLAIM.COM ALL", exit_type::resident);
    const uint32_t slot1b = m.vector(0x1B);
    EXPECT_EQ(output_of(m, brkbell, exit_type::normal), crlf(cp866("Свободные идентификаторы отсутствуют\n")));
    EXPECT_EQ(m.vector(0x1B), slot1b);
}

// The break: the timer vector first, then 1700 Hz for 100 ms, during which
// the timer's ticks come through (the keyboard's interrupt in service holds
// back only the lines below it: the DOS clock loses nothing), then the date
// line (on the console, through the BIOS: DOS's pending break stays for the
// program), then the earlier handler.  The interrupted program sees no
// change.
TEST_F(brkbell_bench, a_break_beeps_with_the_clock_ticking_then_prints_the_date_then_passes_on) {
    pc &m = boot(break_programs, break_config(true));
    const installed i = install_with_counter(m);
    const spinner spin = start_regspin(m);
    const bench::registers before = m.regs();
    const size_t transcript_before = m.transcript().size(), shown_before = m.shown().size();

    m.press_at(m.clock() + 10 * ms, "Ctrl-Break");
    ASSERT_EQ(m.run_until_address(i.psp, uint16_t(symbol(brkbell, "_Z13sound_divisort")), 10), stop::address);
    const uint32_t bios_at_sound = bios_ticks(m);
    const uint64_t pit_at_sound = m.ticks();
    ASSERT_EQ(m.run_until_address(i.psp, uint16_t(symbol(brkbell, "_Z7nosoundv")), 10), stop::address);
    EXPECT_EQ(m.regs().eflags & 0x200, 0u) << "interrupts are disabled at the end of the tone";
    EXPECT_GE(m.ticks(), pit_at_sound + 1) << "a tick fell inside the tone";
    EXPECT_EQ(bios_ticks(m) - bios_at_sound, m.ticks() - pit_at_sound) << "and each was serviced during it";
    EXPECT_EQ(m.shown().size(), shown_before) << "the tone comes before the line";
    EXPECT_EQ(breaks_counted(m, i), 0) << "the break goes on last";

    ASSERT_TRUE(back_in_the_loop(m, spin));
    EXPECT_EQ(m.shown().substr(shown_before), "01.01.2000\r\n");
    EXPECT_EQ(m.transcript().size(), transcript_before) << "nothing through DOS";
    EXPECT_EQ(breaks_counted(m, i), 1);
    const auto tones = tones_since(m, 0);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].divisor, divisor_of(1700));
    EXPECT_NEAR(tones[0].ms(), 100.0, 1.0);
    EXPECT_FALSE(m.speaker().back().on);
    expect_registers(before, m.regs(), before.eax, before.ecx, before.edx, before.edi);
    expect_private_stack_idle(m, i.psp);
    expect_no_stray_writes(m);
}

TEST_F(brkbell_bench, each_break_gives_a_beep_and_a_line_and_ctrl_c_gives_neither) {
    pc &m = boot(break_programs, break_config(false, {1996, 3, 5}));
    const installed i = install_with_counter(m);
    const spinner spin = start_regspin(m);
    const size_t shown_before = m.shown().size();

    m.press_at(m.clock() + 10 * ms, "Ctrl-C");
    ASSERT_EQ(m.run_ticks(10), stop::limit);
    EXPECT_TRUE(m.speaker().empty());
    EXPECT_EQ(breaks_counted(m, i), 0);

    press_break(m, 10 * ms, 10);
    press_break(m, 10 * ms, 10);
    ASSERT_TRUE(back_in_the_loop(m, spin));
    EXPECT_EQ(m.shown().substr(shown_before), "05.03.1996\r\n05.03.1996\r\n");
    EXPECT_EQ(breaks_counted(m, i), 2);
    const auto tones = tones_since(m, 0);
    ASSERT_EQ(tones.size(), 2u);
    for (const auto &t : tones) {
        EXPECT_EQ(t.divisor, divisor_of(1700));
        EXPECT_NEAR(t.ms(), 100.0, 1.0);
    }
}

// tickhorn installed after brkbell (at a free number below it) is cut off by
// the break's write of prev8: its tone is silenced and never comes back.
TEST_F(brkbell_bench, a_break_drops_a_later_timer_hook_and_leaves_the_speaker_silent) {
    pc &m = boot(break_programs, break_config());
    uint16_t claim = 0, psp = 0;
    output_of(m, "MUXCLAIM.COM 00", exit_type::resident, &claim);
    const uint32_t old08 = m.vector(0x08);
    EXPECT_EQ(output_of(m, brkbell, exit_type::resident, &psp).substr(0, 5), "ID=1,");
    m.cpu().write8(at(claim, "MUXCLAIM.COM", "claim_id"), 0x77);
    EXPECT_EQ(output_of(m, "TICKHORN.COM", exit_type::resident).substr(0, 33), "Installed successfully with id 0,");
    const spinner spin = start_regspin(m);
    ASSERT_EQ(m.run_ticks(5), stop::limit);
    ASSERT_TRUE(m.speaker().back().on) << "tickhorn's tone sounds";

    const uint64_t pressed = m.clock();
    press_break(m, 10 * ms, 5);
    EXPECT_TRUE(retuned_then_silenced(m, pressed, divisor_of(1700)));
    EXPECT_EQ(m.vector(0x08), old08);
    const size_t events = m.speaker().size();
    EXPECT_FALSE(m.speaker().back().on);
    ASSERT_EQ(m.run_ticks(150), stop::limit);
    EXPECT_EQ(m.speaker().size(), events) << "tickhorn's beeper no longer runs";
    ASSERT_TRUE(back_in_the_loop(m, spin));
}

TEST_F(brkbell_bench, a_break_with_no_later_timer_hook_leaves_int08h_as_it_was) {
    pc &m = boot(break_programs, break_config(true));
    const installed i = install_with_counter(m);
    const uint32_t old08 = m.vector(0x08);
    const spinner spin = start_regspin(m);
    press_break(m, 10 * ms, 5);
    ASSERT_TRUE(back_in_the_loop(m, spin));
    EXPECT_EQ(breaks_counted(m, i), 1);
    EXPECT_EQ(m.vector(0x08), old08);
    expect_no_stray_writes(m);
}

// Same signature: each finds the other and unloads it with its own key.
struct pair_case {
    const char *name;
    const char *resident, *starter, *key;
    std::string prompt;
};
class brkbell_tickhorn : public brkbell_bench, public ::testing::WithParamInterface<pair_case> {};

TEST_P(brkbell_tickhorn, each_unloads_the_other) {
    const pair_case &c = GetParam();
    pc &m = boot(break_programs, break_config(true));
    const uint32_t old2d = m.vector(0x2D), old1b = m.vector(0x1B), old08 = m.vector(0x08);
    const std::string memory_before = chain_text(m);
    run(m, c.resident, exit_type::resident);
    m.type({c.key});
    EXPECT_EQ(output_of(m, c.starter, exit_type::normal), c.prompt);
    EXPECT_EQ(m.vector(0x2D), old2d);
    EXPECT_EQ(m.vector(0x1B), old1b);
    EXPECT_EQ(m.vector(0x08), old08);
    EXPECT_EQ(chain_text(m), memory_before);
    expect_no_stray_writes(m);
}

INSTANTIATE_TEST_SUITE_P(
    pairs, brkbell_tickhorn,
    ::testing::Values(pair_case{"tickhorn_unloads_brkbell", "BRKBELL.COM", "TICKHORN.COM", "u",
                                "ID 0 is already used by VYRD\r\n[U]nload or terminate?\r\nUnloading\r\nSuccessfully\r\n"},
                      pair_case{"brkbell_unloads_tickhorn", "TICKHORN.COM", "BRKBELL.COM", "y",
                                crlf(prompt + cp866("Выгружается...\nЗавершено\n"))}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace resident_tests
