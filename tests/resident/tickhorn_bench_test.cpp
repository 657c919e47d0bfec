// tickhorn on the bench: installation, the second start's prompt and unload,
// the beeper's timeline, the multiplex register discipline and the unload
// through chains that later programs made.
#include "bench/hook_chain.h"
#include "resident_bench.h"

namespace resident_tests {
namespace {

using bench::exit_type;

const std::string tickhorn = "TICKHORN.COM";
const std::string prompt = "ID 0 is already used by VYRD\r\n[U]nload or terminate?\r\n";
constexpr uint16_t tone_divisor = divisor_of(2000);

class tickhorn_bench : public program_bench {
protected:
    uint32_t hdr(uint16_t psp, const char *name) { return far(psp, symbol(tickhorn, name)); }
};

TEST_F(tickhorn_bench, first_start_installs_at_zero_behind_its_headers) {
    pc &m = boot(resident_programs, true);
    const uint32_t old2d = m.vector(0x2D), old08 = m.vector(0x08);
    uint16_t psp = 0;
    const std::string out = output_of(m, tickhorn, exit_type::resident, &psp);

    const uint32_t hdr2d = hdr(psp, "int2dh_hdr"), hdr08 = hdr(psp, "int08h_hdr");
    EXPECT_EQ(m.vector(0x2D), hdr2d);
    EXPECT_EQ(m.vector(0x08), hdr08);
    EXPECT_EQ(out, "Installed successfully with id 0, vector addr " + far_text(hdr2d) + ", " + far_text(hdr08) +
                       "; old vector addr=" + far_text(old2d) + ", " + far_text(old08) + "\r\n");
    // The headers name the handlers and what the vectors held.
    EXPECT_EQ(m.cpu().read32(bench::linear(psp, symbol(tickhorn, "int2dh_hdr") + bench::hook_prev_offset)), old2d);
    EXPECT_EQ(m.cpu().read32(bench::linear(psp, symbol(tickhorn, "int08h_hdr") + bench::hook_prev_offset)), old08);
    EXPECT_EQ(m.cpu().read32(bench::linear(psp, symbol(tickhorn, "int08h_hdr") + 13)), hdr(psp, "int08h"));

    // DOS keeps every paragraph up to the one holding the resident part's
    // last byte.
    const uint16_t kept = uint16_t((symbol(tickhorn, "__resident_end") + 15) / 16);
    EXPECT_EQ(m.dos().exits().back().resident_paragraphs, kept);
    test_support::expect_own_block(m, psp, kept);
    expect_no_stray_writes(m);
}

TEST_F(tickhorn_bench, u_unloads_and_leaves_vectors_and_memory_as_before) {
    pc &m = boot(resident_programs, true);
    const uint32_t old2d = m.vector(0x2D), old08 = m.vector(0x08);
    const std::string memory_before = chain_text(m);
    const uint16_t largest_before = m.dos().memory().largest_free();
    run(m, tickhorn, exit_type::resident);
    ASSERT_TRUE(m.run_ticks(30) == stop::limit);

    m.type({"u"});
    EXPECT_EQ(output_of(m, tickhorn, exit_type::normal), prompt + "Unloading\r\nSuccessfully\r\n");
    EXPECT_EQ(m.vector(0x2D), old2d);
    EXPECT_EQ(m.vector(0x08), old08);
    EXPECT_EQ(chain_text(m), memory_before);
    EXPECT_EQ(m.dos().memory().largest_free(), largest_before);

    // A third start finds the number free again.
    EXPECT_EQ(output_of(m, tickhorn, exit_type::resident).substr(0, 33), "Installed successfully with id 0,");
    expect_no_stray_writes(m);
}

class tickhorn_keys : public tickhorn_bench, public ::testing::WithParamInterface<const char *> {};

TEST_P(tickhorn_keys, any_other_key_leaves_it_beeping) {
    pc &m = boot(resident_programs);
    uint16_t psp = 0;
    run(m, tickhorn, exit_type::resident);
    psp = m.dos().exits().back().psp;
    m.type({GetParam()});
    EXPECT_EQ(output_of(m, tickhorn, exit_type::normal), prompt);
    EXPECT_EQ(m.vector(0x2D), hdr(psp, "int2dh_hdr"));
    EXPECT_EQ(m.vector(0x08), hdr(psp, "int08h_hdr"));
    // Still beeping: the next phase changes come.
    const size_t events = m.speaker().size();
    ASSERT_EQ(m.run_ticks(120), stop::limit);
    EXPECT_GE(m.speaker().size(), events + 2);
}

// "F1" is an extended key: getch gives 0 and then its scan code.
INSTANTIATE_TEST_SUITE_P(keys, tickhorn_keys, ::testing::Values("U", "x", "Enter", "F1"),
                         [](const auto &info) { return std::string(info.param); });

TEST_F(tickhorn_bench, tone_36_ticks_on_72_off_from_the_first_tick) {
    pc &m = boot(resident_programs);
    const uint64_t ticks_at_start = m.ticks();
    run(m, tickhorn, exit_type::resident);
    const uint64_t ticks_at_exit = m.ticks();
    ASSERT_EQ(m.run_ticks(4 * 108), stop::limit);

    // Phase changes only: the speaker events where it goes on or off.
    std::vector<bench::speaker_event> changes;
    for (const auto &e : m.speaker())
        if (changes.empty() ? e.on : e.on != changes.back().on) changes.push_back(e);
    ASSERT_GE(changes.size(), 8u);
    EXPECT_GT(changes[0].tick, ticks_at_start);
    EXPECT_LE(changes[0].tick, ticks_at_exit + 1) << "the first tick after the vectors are written";
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(changes[k].on, k % 2 == 0) << k;
        if (changes[k].on) EXPECT_EQ(changes[k].divisor, tone_divisor) << k;
        if (k > 0) EXPECT_EQ(changes[k].tick - changes[k - 1].tick, k % 2 ? 36u : 72u) << k;
    }
}

// The program that a tick interrupts sees every register as it left it,
// upper halves, FS, GS and the direction flag included, and the private
// stack's top is where it was.
TEST_F(tickhorn_bench, an_interrupted_program_sees_no_register_change) {
    pc &m = boot(resident_programs, true);
    run(m, tickhorn, exit_type::resident);
    const uint16_t psp = m.dos().exits().back().psp;
    const spinner spin = start_regspin(m);
    const bench::registers before = m.regs();
    const size_t events = m.speaker().size();
    // 40 ticks: quiet ones and the end of the first tone.
    ASSERT_EQ(m.run_ticks(40), stop::limit);
    EXPECT_GE(m.speaker().size(), events + 1) << "the handler ran";
    ASSERT_TRUE(back_in_the_loop(m, spin));
    const bench::registers after = m.regs();
    expect_registers(before, after, before.eax, before.ecx, before.edx, before.edi);
    EXPECT_EQ(m.cpu().read16(bench::linear(psp, symbol(tickhorn, "mysp"))), symbol(tickhorn, "private_stack_top"));
    EXPECT_EQ(m.cpu().read8(bench::linear(psp, symbol(tickhorn, "private_stack_busy"))), 0);
    expect_no_stray_writes(m);
}

// A tick that arrives while int08h is on its private stack (a handler further
// down the chain enabled interrupts) must not use that stack again: it is
// passed on from the interrupted stack and makes no beeper step, so the
// pattern comes one tick late and nothing else changes.  Only a tick that
// switches the speaker works on the private stack, so the nesting is armed
// for the tick that ends the first tone.  A tick nested in a quiet tick is
// not nested in int08h at all: the quiet tick has counted down and jumped on.
TEST_F(tickhorn_bench, a_nested_tick_passes_on_without_touching_the_private_stack) {
    pc &m = boot(resident_programs, true);
    uint16_t reenter = 0;
    output_of(m, "REENTER.COM", exit_type::resident, &reenter);
    const uint64_t start = m.ticks();
    run(m, tickhorn, exit_type::resident);
    const uint16_t psp = m.dos().exits().back().psp;
    const spinner spin = start_regspin(m);
    const bench::registers before = m.regs();

    // Up to the last tick of the first tone: the next step switches it off.
    auto beeper = [&](const char *name) { return m.cpu().read16(bench::linear(psp, symbol(tickhorn, name))); };
    for (int i = 0; i < 20000 && !(beeper("FlagWait") == 0 && beeper("SoundState") == 1); ++i)
        ASSERT_EQ(m.run_instructions(1000), stop::limit);
    ASSERT_EQ(beeper("FlagWait"), 0);
    ASSERT_EQ(beeper("SoundState"), 1);
    m.cpu().write8(bench::linear(reenter, symbol("REENTER.COM", "reenter_armed")), 1);
    ASSERT_EQ(m.run_ticks(120), stop::limit);
    EXPECT_EQ(m.cpu().read8(bench::linear(reenter, symbol("REENTER.COM", "reenter_armed"))), 2) << "it nested once";
    ASSERT_TRUE(back_in_the_loop(m, spin));
    const bench::registers after = m.regs();
    expect_registers(before, after, before.eax, before.ecx, before.edx, before.edi);
    EXPECT_EQ(m.cpu().read16(bench::linear(psp, symbol(tickhorn, "mysp"))), symbol(tickhorn, "private_stack_top"));
    EXPECT_EQ(m.cpu().read8(bench::linear(psp, symbol(tickhorn, "private_stack_busy"))), 0);

    // Tone on at the first tick.  The tick that ends it passes the tick on
    // first, and the nested tick comes in there, so the speaker goes off one
    // tick late, at the 37th.  The nested tick made no step: a second step
    // would have started the silence a tick earlier, and it lasts 72.
    std::vector<bench::speaker_event> changes;
    for (const auto &e : m.speaker())
        if (changes.empty() ? e.on : e.on != changes.back().on) changes.push_back(e);
    ASSERT_GE(changes.size(), 3u);
    EXPECT_GT(changes[0].tick, start);
    EXPECT_EQ(changes[1].tick - changes[0].tick, 37u);
    EXPECT_EQ(changes[2].tick - changes[1].tick, 72u);
    expect_no_stray_writes(m);
}

// Unload in each phase: a sounding tone is silenced, silence stays silence.
class tickhorn_unload_phase : public tickhorn_bench, public ::testing::WithParamInterface<int> {};

TEST_P(tickhorn_unload_phase, the_speaker_is_silent_after_the_unload) {
    pc &m = boot(resident_programs);
    run(m, tickhorn, exit_type::resident);
    ASSERT_EQ(m.run_ticks(uint64_t(GetParam())), stop::limit);
    m.type({"u"});
    EXPECT_EQ(output_of(m, tickhorn, exit_type::normal), prompt + "Unloading\r\nSuccessfully\r\n");
    ASSERT_FALSE(m.speaker().empty());
    EXPECT_FALSE(m.speaker().back().on);
    const size_t events = m.speaker().size();
    ASSERT_EQ(m.run_ticks(120), stop::limit);
    EXPECT_EQ(m.speaker().size(), events) << "the beeper is gone";
}

INSTANTIATE_TEST_SUITE_P(phases, tickhorn_unload_phase, ::testing::Values(10, 60),
                         [](const auto &info) { return info.param == 10 ? "tone" : "silence"; });

// --- the multiplex handler's registers ------------------------------------

struct probe_result {
    bench::registers before, after;
};

class tickhorn_probe : public tickhorn_bench {
protected:
    // Runs PROBE with AX and stops right before and right after its INT 2Dh.
    probe_result probe(pc &m, const std::string &ax) {
        probe_result r;
        EXPECT_TRUE(m.start("PROBE.COM " + ax));
        const uint16_t psp = m.dos().current_psp();
        EXPECT_EQ(m.run_until_address(psp, uint16_t(symbol("PROBE.COM", "probe_before")), 10), stop::address);
        r.before = m.regs();
        EXPECT_EQ(m.run_until_address(psp, uint16_t(symbol("PROBE.COM", "probe_after")), 10), stop::address);
        r.after = m.regs();
        EXPECT_EQ(m.run_until_exit(10), stop::program_ended);
        return r;
    }
};


TEST_F(tickhorn_probe, installation_check_changes_only_its_reply_registers) {
    pc &m = boot(resident_programs);
    run(m, tickhorn, exit_type::resident);
    const uint16_t psp = m.dos().exits().back().psp;
    const probe_result r = probe(m, "0000");
    const uint32_t hi = 0xFFFF0000;
    const uint32_t sign = m.cpu().read32(bench::linear(psp, symbol(tickhorn, "sign")));
    EXPECT_EQ(sign >> 16, psp);
    // AH = 00h, AL = FFh, CX = 0, DX:DI = the signature; upper halves untouched.
    expect_registers(r.before, r.after, (r.before.eax & hi) | 0x00FF, r.before.ecx & hi,
                         (r.before.edx & hi) | (sign >> 16), (r.before.edi & hi) | (sign & 0xFFFF));
    std::string text;
    for (uint32_t a = bench::linear(uint16_t(sign >> 16), uint16_t(sign)); m.cpu().read8(a); ++a)
        text += char(m.cpu().read8(a));
    EXPECT_EQ(text, "VYRD");
}

TEST_F(tickhorn_probe, unimplemented_functions_answer_ah_zero_with_the_callers_al) {
    pc &m = boot(resident_programs);
    run(m, tickhorn, exit_type::resident);
    for (const char *ax : {"0001", "0003", "0010", "00FF"}) {
        SCOPED_TRACE(ax);
        const probe_result r = probe(m, ax);
        const uint32_t al = uint32_t(std::stoul(ax, nullptr, 16)) & 0xFF;
        expect_registers(r.before, r.after, (r.before.eax & 0xFFFF0000) | al, r.before.ecx, r.before.edx,
                             r.before.edi);
    }
}

TEST_F(tickhorn_probe, other_numbers_reach_the_previous_handler_untouched) {
    pc &m = boot(resident_programs);
    const uint32_t previous = m.vector(0x2D);
    run(m, tickhorn, exit_type::resident);
    ASSERT_TRUE(m.start("PROBE.COM 0100"));
    const uint16_t psp = m.dos().current_psp();
    ASSERT_EQ(m.run_until_address(psp, uint16_t(symbol("PROBE.COM", "probe_before")), 10), stop::address);
    const bench::registers before = m.regs();
    ASSERT_EQ(m.run_until_address(uint16_t(previous >> 16), uint16_t(previous), 10), stop::address);
    const bench::registers at_previous = m.regs();
    // Every register and flag as the caller left it (the INT itself clears
    // IF and TF, which the probe has clear already), and on the stack only
    // the INT's frame: the return address and the caller's flags.
    bench::registers expected = before;
    expected.esp = before.esp - 6;
    expect_registers(expected, at_previous, before.eax, before.ecx, before.edx, before.edi);
    const uint32_t frame = bench::linear(at_previous.ss, at_previous.sp());
    EXPECT_EQ(m.cpu().read16(frame), uint16_t(symbol("PROBE.COM", "probe_after")));
    EXPECT_EQ(m.cpu().read16(frame + 2), psp);
    EXPECT_EQ(m.cpu().read16(frame + 4), uint16_t(before.eflags));
    EXPECT_EQ(m.run_until_exit(10), stop::program_ended);
}

// --- unloading through chains that later programs made -------------------

// The far addresses met from a vector's slot on, following hook headers
// while they carry the signature: the last one is the first handler that is
// not behind a header.
std::vector<uint32_t> chain_of(pc &m, uint8_t vector) {
    std::vector<uint32_t> chain{m.vector(vector)};
    for (int hops = 0; hops < 64; ++hops) {
        const uint32_t at = bench::linear(uint16_t(chain.back() >> 16), uint16_t(chain.back()));
        if (m.cpu().read16(at + 6) != 0x424B) break;
        chain.push_back(m.cpu().read32(at + 2));
    }
    return chain;
}

std::string bytes_at(pc &m, uint32_t far_address, size_t n) {
    std::string s(n, '\0');
    m.cpu().read(bench::linear(uint16_t(far_address >> 16), uint16_t(far_address)), s.data(), n);
    return s;
}

struct splice_case {
    const char *name;
    std::vector<std::string> later;  // programs started after tickhorn
    bool removable;
};

class tickhorn_splice : public tickhorn_bench, public ::testing::WithParamInterface<splice_case> {};

TEST_P(tickhorn_splice, unload_splices_through_genuine_headers_or_changes_nothing) {
    pc &m = boot(resident_programs, true);
    run(m, tickhorn, exit_type::resident);
    const uint16_t psp = m.dos().exits().back().psp;
    for (const auto &cmd : GetParam().later) run(m, cmd, exit_type::resident);

    const uint32_t own[2] = {hdr(psp, "int2dh_hdr"), hdr(psp, "int08h_hdr")};
    const uint8_t vectors[2] = {0x2D, 0x08};
    std::vector<uint32_t> before[2];
    std::vector<std::string> headers_before[2];
    for (int v = 0; v < 2; ++v) {
        before[v] = chain_of(m, vectors[v]);
        for (uint32_t h : before[v]) headers_before[v].push_back(bytes_at(m, h, 17));
    }
    const uint32_t slot[2] = {m.vector(0x2D), m.vector(0x08)};
    const std::string memory_before = chain_text(m);

    m.type({"u"});
    const std::string out = output_of(m, tickhorn, exit_type::normal);
    if (!GetParam().removable) {
        EXPECT_EQ(out, prompt + "Unloading\r\nUnloading failed, nothing changed\r\n");
        EXPECT_EQ(m.dos().exits().back().code, 2);
        // The refusal itself: function 02h answers AL = 01h.
        ASSERT_TRUE(m.start("PROBE.COM 0002"));
        const uint16_t probe = m.dos().current_psp();
        ASSERT_EQ(m.run_until_address(probe, uint16_t(symbol("PROBE.COM", "probe_after")), 10), stop::address);
        EXPECT_EQ(m.regs().ax(), 0x0001);
        ASSERT_EQ(m.run_until_exit(10), stop::program_ended);
        for (int v = 0; v < 2; ++v) {
            EXPECT_EQ(m.vector(vectors[v]), slot[v]);
            EXPECT_EQ(chain_of(m, vectors[v]), before[v]);
            for (size_t k = 0; k < before[v].size(); ++k)
                EXPECT_EQ(bytes_at(m, before[v][k], 17), headers_before[v][k]) << "link " << k;
        }
        EXPECT_EQ(chain_text(m), memory_before);
        const size_t events = m.speaker().size();
        ASSERT_EQ(m.run_ticks(110), stop::limit);
        EXPECT_GE(m.speaker().size(), events + 2) << "still beeping";
        expect_no_stray_writes(m);
        return;
    }

    EXPECT_EQ(out, prompt + "Unloading\r\nSuccessfully\r\n");
    std::vector<uint32_t> spliced;
    for (int v = 0; v < 2; ++v) {
        SCOPED_TRACE(vectors[v]);
        EXPECT_EQ(m.vector(vectors[v]), slot[v]) << "a later program is first: the slot is not written";
        std::vector<uint32_t> expected;
        size_t in_front = 0;
        for (size_t k = 0; k < before[v].size(); ++k) {
            if (before[v][k] == own[v]) in_front = k - 1;
            else expected.push_back(before[v][k]);
        }
        ASSERT_GT(expected.size(), 1u);
        EXPECT_EQ(chain_of(m, vectors[v]), expected);
        // One 32-bit write: the prev of the header directly in front.  Our own
        // header keeps its old link; every other header is as it was.
        for (size_t k = 0; k + 1 < before[v].size(); ++k) {
            std::string now = bytes_at(m, before[v][k], 17);
            std::string was = headers_before[v][k];
            if (k == in_front) {
                EXPECT_EQ(now.substr(2, 4), headers_before[v][k + 1].substr(2, 4)) << "spliced";
                spliced.push_back(bench::linear(uint16_t(before[v][k] >> 16), uint16_t(before[v][k])) + 2);
                now.replace(2, 4, 4, '\0');
                was.replace(2, 4, 4, '\0');
            }
            EXPECT_EQ(now, was) << "link " << k;
        }
    }
    for (const auto &b : m.dos().memory().chain()) EXPECT_NE(b.owner, psp) << "tickhorn's memory is free";
    EXPECT_EQ(spliced.size(), 2u);
    expect_no_stray_writes(m, spliced);
}

INSTANTIATE_TEST_SUITE_P(
    chains, tickhorn_splice,
    ::testing::Values(splice_case{"one_after", {"HOOKER.COM HDR 2D 08"}, true},
                      splice_case{"several_after", {"HOOKER.COM HDR 2D 08", "HOOKER.COM HDR 08", "HOOKER.COM HDR 2D 08"}, true},
                      splice_case{"other_address_same_memory_2d", {"HOOKER.COM ALIAS 2D"}, false},
                      splice_case{"other_address_same_memory_08", {"HOOKER.COM HDR 2D", "HOOKER.COM ALIAS 08"}, false},
                      splice_case{"no_header_2d", {"HOOKER.COM RAW 2D"}, false},
                      splice_case{"no_header_08", {"HOOKER.COM HDR 08", "HOOKER.COM RAW 08"}, false},
                      // Its prev leads on to tickhorn's header: only the
                      // missing signature stops the walk.
                      splice_case{"unsigned_header_2d", {"HOOKER.COM UNSIGNED 2D"}, false},
                      splice_case{"unsigned_header_08", {"HOOKER.COM HDR 2D 08", "HOOKER.COM UNSIGNED 08"}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// --- the scan for a multiplex number --------------------------------------

TEST_F(tickhorn_bench, no_free_number_hooks_nothing) {
    pc &m = boot(resident_programs, true);
    run(m, "MUXCLAIM.COM ALL", exit_type::resident);
    const uint32_t slot2d = m.vector(0x2D), slot08 = m.vector(0x08);
    const std::string memory_before = chain_text(m);
    EXPECT_EQ(output_of(m, tickhorn, exit_type::normal), "No free ID. I don't know, what to do :'(\r\nTerminating\r\n");
    EXPECT_EQ(m.vector(0x2D), slot2d);
    EXPECT_EQ(m.vector(0x08), slot08);
    EXPECT_EQ(chain_text(m), memory_before);
    expect_no_stray_writes(m);
}

TEST_F(tickhorn_bench, a_copy_above_a_free_number_is_not_seen) {
    pc &m = boot(resident_programs);
    uint16_t claim_psp = 0;
    output_of(m, "MUXCLAIM.COM 00", exit_type::resident, &claim_psp);
    EXPECT_EQ(output_of(m, tickhorn, exit_type::resident).substr(0, 33), "Installed successfully with id 1,");
    // The claim on 00h goes: that number is free again, below the copy at 01h.
    m.cpu().write8(bench::linear(claim_psp, symbol("MUXCLAIM.COM", "claim_id")), 0x77);
    EXPECT_EQ(output_of(m, tickhorn, exit_type::resident).substr(0, 33), "Installed successfully with id 0,");
}

}  // namespace
}  // namespace resident_tests
