// A bench fixture for the resident programs: boots a PC with the programs
// and the test guests on drive C:, and reads the programs' symbols from
// their linked ELF files, so that tests can name the hook headers and
// variables of a resident copy by their names.
#pragma once
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_test.h"
#include "bench/elf_symbols.h"

namespace resident_tests {

using bench::pc;
using bench::stop;

inline std::string far_text(uint32_t p) {
    char s[16];
    std::snprintf(s, sizeof s, "%04X:%04X", unsigned(p >> 16), unsigned(p & 0xFFFF));
    return s;
}

inline uint32_t far(uint16_t seg, uint32_t off) { return uint32_t(seg) << 16 | (off & 0xFFFF); }

// The MCB chain as text, one block a line, for whole-chain comparisons.
inline std::string chain_text(const pc &m) {
    std::string s;
    for (const auto &b : m.dos().memory().chain()) {
        char line[64];
        std::snprintf(line, sizeof line, "%04X %c owner %04X size %04X\n", b.segment, b.type, b.owner, b.size);
        s += line;
    }
    return s;
}

// No write the guard saw outside the writer's own memory, and as hook links
// exactly the 32-bit fields at `expected` (linear addresses): an unload that
// splices itself out writes the `prev` of another program's header by design.
inline void expect_no_stray_writes(const pc &m, const std::vector<uint32_t> &expected = {}) {
    ASSERT_NE(m.guard(), nullptr) << "boot with the guard on";
    for (const auto &w : m.guard()->strays()) ADD_FAILURE() << "stray write: " << w.describe();
    std::vector<uint32_t> links;
    for (const auto &w : m.guard()->links_written()) links.push_back(w.address);
    std::vector<uint32_t> wanted = expected;
    std::sort(links.begin(), links.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(links, wanted) << "the hook links written";
}

// Every register of `b` as in `a`, but for EAX, ECX, EDX and EDI, which must
// hold the values given.
inline void expect_registers(const bench::registers &a, const bench::registers &b, uint32_t eax, uint32_t ecx,
                          uint32_t edx, uint32_t edi) {
    EXPECT_EQ(b.eax, eax);
    EXPECT_EQ(b.ecx, ecx);
    EXPECT_EQ(b.edx, edx);
    EXPECT_EQ(b.edi, edi);
    EXPECT_EQ(b.ebx, a.ebx);
    EXPECT_EQ(b.esi, a.esi);
    EXPECT_EQ(b.ebp, a.ebp);
    EXPECT_EQ(b.esp, a.esp);
    EXPECT_EQ(b.ds, a.ds);
    EXPECT_EQ(b.es, a.es);
    EXPECT_EQ(b.fs, a.fs);
    EXPECT_EQ(b.gs, a.gs);
    EXPECT_EQ(b.ss, a.ss);
    EXPECT_EQ(b.eflags & 0xFFFF, a.eflags & 0xFFFF);
}

class resident_bench : public bench::bench_test {
protected:
    static constexpr uint64_t max_ticks = 200;

    pc &boot_with_programs(bool guard = false) {
        pc &m = boot([&](bench::pc_config &c) { c.guard = guard; });
        for (const char *f : {"TICKHORN.COM", "HOOKER.COM", "MUXCLAIM.COM", "PROBE.COM", "CHAINS.COM", "REGSPIN.COM", "REENTER.COM"})
            install(std::filesystem::path(DOS_DIR) / f);
        return m;
    }

    // The value of a symbol of a built program (its offset in the segment).
    static uint32_t symbol(const std::string &program, const std::string &name) {
        bench::elf_symbols syms(std::filesystem::path(DOS_DIR) / "elf" / (program + ".elf"));
        auto v = syms.find(name);
        EXPECT_TRUE(v.has_value()) << program << " has no symbol " << name << " " << syms.error();
        return v.value_or(0);
    }

    // Runs a command to its end; returns the PSP of the program it ran.
    uint16_t run(pc &m, const std::string &command, bench::exit_type expected) {
        const size_t before = m.dos().exits().size();
        EXPECT_EQ(m.run_program(command, max_ticks), stop::program_ended) << command;
        const auto &exits = m.dos().exits();
        if (exits.size() != before + 1) {
            ADD_FAILURE() << command << " did not end";
            return 0;
        }
        EXPECT_EQ(exits.back().type, expected) << command;
        return exits.back().psp;
    }

    // REGSPIN, stopped in its loop with every register set to a pattern.
    struct spinner {
        uint16_t psp, loop;
    };
    spinner start_regspin(pc &m) {
        EXPECT_TRUE(m.start("REGSPIN.COM"));
        const spinner s{m.dos().current_psp(), uint16_t(symbol("REGSPIN.COM", "regspin_loop"))};
        EXPECT_EQ(m.run_until_address(s.psp, s.loop, 10), stop::address);
        return s;
    }
    static bool back_in_the_loop(pc &m, const spinner &s) { return m.run_until_address(s.psp, s.loop, 2) == stop::address; }

    // The transcript that a command adds.
    std::string output_of(pc &m, const std::string &command, bench::exit_type expected, uint16_t *psp = nullptr) {
        const size_t from = m.transcript().size();
        uint16_t p = run(m, command, expected);
        if (psp) *psp = p;
        return m.transcript().substr(from);
    }
};

}  // namespace resident_tests
