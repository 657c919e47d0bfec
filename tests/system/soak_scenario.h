// The long soak: SOAK (a foreground that checks its own registers, flags,
// segment registers and stack words without pause) runs while tickhorn,
// brkbell and brkwatch are resident, under Ctrl-Breaks at random moments,
// installation checks, INT 73h raised through IRQ 11 with irqtone resident,
// and timer ticks nested where a handler down the chain enables interrupts
// (REENTER).  The memory guard is on throughout.  Afterwards everything that
// can be unloaded is, and the machine must be as it was before.
//
// tickhorn and brkbell share a signature, so only one of them answers at a
// time: IDHOLD holds the lowest number while the first of them installs, and
// is unloaded, so that the second installs below it.  The same at the end.
//
// Used by the test (a short seeded run) and by soak_long (the long one).
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/hook_chain.h"
#include "bench/pc.h"
#include "tests/support/elf_symbols.h"
#include "tests/support/pc_checks.h"

namespace soak {

using namespace bench;

struct counts {
    uint64_t ticks = 0, breaks = 0, queries = 0, queries_answered = 0, nested_ticks = 0, irq73 = 0;
    uint64_t instructions = 0, rounds = 0;
    unsigned changes_seen = 0, what_changed = 0;
};

struct result {
    counts n;
    std::vector<std::string> problems;  // empty: the soak passed
};

enum class order { tickhorn_first, brkbell_first };

class scenario {
public:
    scenario(const std::filesystem::path &dos_dir, const std::filesystem::path &drive) : dos_(dos_dir) {
        std::filesystem::create_directories(drive);
        for (const char *f : {"TICKHORN.COM", "BRKBELL.COM", "BRKWATCH.COM", "IRQTONE.COM", "REENTER.COM", "IDHOLD.COM",
                              "SOAK.COM"})
            std::filesystem::copy_file(dos_dir / f, drive / f, std::filesystem::copy_options::overwrite_existing);
        pc_config c;
        c.drive = drive;
        c.guard = true;
        m_ = std::make_unique<pc>(c);
    }

    result run(order o, uint64_t ticks, uint32_t seed) {
        result r;
        pc &m = *m_;
        // The programs that never leave: they are part of the machine the
        // soak starts from.
        const uint16_t reenter = start("REENTER.COM", exit_type::resident, r);
        start("IRQTONE.COM", exit_type::resident, r);
        const auto before = state();

        const char *first = o == order::tickhorn_first ? "TICKHORN.COM" : "BRKBELL.COM";
        const char *second = o == order::tickhorn_first ? "BRKBELL.COM" : "TICKHORN.COM";
        start("IDHOLD.COM", exit_type::resident, r);
        start(first, exit_type::resident, r);  // at 01h
        unload("IDHOLD.COM", "u", r);
        start(second, exit_type::resident, r);  // at 00h
        start("BRKWATCH.COM", exit_type::resident, r);                    // at 02h

        if (!m.start("SOAK.COM")) r.problems.push_back("SOAK did not start");
        const uint16_t soak = m.dos().current_psp();
        const uint64_t from = m.instructions();
        std::mt19937 random(seed);  // the engine's sequence is fixed everywhere
        auto chance = [&](unsigned one_in) { return random() % one_in == 0; };
        const uint32_t armed = linear(reenter, uint16_t(sym("REENTER.COM", "reenter_armed")));
        for (uint64_t t = 0; t < ticks && r.problems.empty(); ++t) {
            if (chance(40)) {
                m.press_at(m.clock() + random() % pc::clocks_per_tick, "Ctrl-Break");
                ++r.n.breaks;
            }
            const uint32_t query = linear(soak, uint16_t(sym("SOAK.COM", "soak_query")));
            if (m.cpu().read16(query) == 0 && chance(12)) {  // the last one was made
                m.cpu().write16(query, uint16_t(1 + random() % 3));
                ++r.n.queries;
            }
            if (chance(400)) {
                m.irq_at(m.clock() + random() % pc::clocks_per_tick, 11);
                ++r.n.irq73;
            }
            if (m.cpu().read8(armed) != 1 && chance(50)) {
                m.cpu().write8(armed, 1);
                ++r.n.nested_ticks;
            }
            if (m.run_ticks(1) != stop::limit) r.problems.push_back("the soak stopped at tick " + std::to_string(t));
            ++r.n.ticks;
        }
        r.n.instructions = m.instructions() - from;
        r.n.rounds = m.cpu().read32(linear(soak, uint16_t(sym("SOAK.COM", "soak_rounds"))));
        r.n.changes_seen = m.cpu().read16(linear(soak, uint16_t(sym("SOAK.COM", "soak_errors"))));
        r.n.what_changed = m.cpu().read16(linear(soak, uint16_t(sym("SOAK.COM", "soak_what"))));
        r.n.queries_answered = m.cpu().read16(linear(soak, uint16_t(sym("SOAK.COM", "soak_queries"))));
        if (r.n.changes_seen)
            r.problems.push_back("SOAK saw " + std::to_string(r.n.changes_seen) + " changes (what: " +
                                 std::to_string(r.n.what_changed) + ")");
        m.cpu().write16(linear(soak, uint16_t(sym("SOAK.COM", "soak_stop"))), 1);
        if (m.run_until_exit(2000) != stop::program_ended) r.problems.push_back("SOAK did not end");

        // Unload everything, each through its own prompt: brkwatch, the
        // program at 00h, then the one at 01h with IDHOLD holding 00h again.
        unload("BRKWATCH.COM", "u", r);
        unload(second, o == order::tickhorn_first ? "y" : "u", r);
        start("IDHOLD.COM", exit_type::resident, r);
        unload(first, o == order::tickhorn_first ? "u" : "y", r);
        unload("IDHOLD.COM", "u", r);
        m.run_ticks(5);
        if (state() != before) r.problems.push_back("the machine after the unloads differs:\n" + before + "--\n" + state());

        // An unload that splices itself out through a later program's header
        // writes that header's `prev`: the only writes outside a program's
        // own (the guard keeps them apart as hook links), and only ever into
        // a genuine header (its signature still follows).
        for (const auto &w : m.guard()->strays()) r.problems.push_back("stray write: " + w.describe());
        for (const auto &w : m.guard()->links_written())
            if (m.cpu().read16(w.address - bench::hook_prev_offset + bench::hook_signature_offset) != bench::hook_signature)
                r.problems.push_back("hook link into what is no header now: " + w.describe_link());
        for (const auto &f : m.failures()) r.problems.push_back("bench: " + f);
        return r;
    }

    pc &machine() { return *m_; }

private:
    uint32_t sym(const std::string &program, const std::string &name) {
        auto v = test_support::elf_symbols(dos_ / "elf" / (program + ".elf")).find(name);
        return v.value_or(0);
    }

    uint16_t start(const std::string &command, exit_type expected, result &r) {
        pc &m = *m_;
        if (m.run_program(command, 400) != stop::program_ended || m.dos().exits().back().type != expected)
            r.problems.push_back(command + " did not end as expected");
        return m.dos().exits().empty() ? 0 : m.dos().exits().back().psp;
    }

    void unload(const std::string &command, const char *key, result &r) {
        pc &m = *m_;
        m.type({key});
        const size_t from = m.transcript().size();
        start(command, exit_type::normal, r);
        const std::string out = m.transcript().substr(from);
        // The English success text, or the Russian one in code page 866.
        if (out.find("Successfully") == std::string::npos && out.find("\x87\xA0\xA2\xA5\xE0\xE8\xA5\xAD\xAE") == std::string::npos)
            r.problems.push_back(command + " " + key + " did not unload: " + out);
    }

    // The vector table, the MCB chain and the largest free block.
    std::string state() const {
        const pc &m = *m_;
        std::string s;
        char line[64];
        for (int n = 0; n < 256; ++n) {
            std::snprintf(line, sizeof line, "INT %02X %08X\n", n, m.vector(uint8_t(n)));
            s += line;
        }
        s += test_support::chain_text(m);
        std::snprintf(line, sizeof line, "largest free %04X\n", m.dos().memory().largest_free());
        return s + line;
    }

    std::filesystem::path dos_;
    std::unique_ptr<pc> m_;
};

}  // namespace soak
