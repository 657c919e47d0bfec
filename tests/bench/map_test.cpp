// The map of a moment (dosrun --map): a vector's chain through a handler
// that has no hook header goes on from what the vector held when that
// handler's program wrote it there, the bench having seen the write; each
// such link is marked as known from the write.  Real resident programs:
// brkwatch writes its timer handler straight into the vector, HOOKER RAW
// puts a bare far jump there, HOOKER HDR a genuine header.
#include <sstream>

#include "bench/hex.h"
#include "bench/hook_chain.h"
#include "bench/memory_map.h"
#include "tests/support/program_bench.h"

namespace bench {
namespace {

struct chain_case {
    const char *name;
    std::vector<std::string> commands;  // each one stays resident
    uint8_t vector;
    // The chain after "INT NNh ": {k} is the vector as the k-th command left
    // it ({0}: before the first).
    const char *chain;
};

class map_chains : public test_support::program_bench, public ::testing::WithParamInterface<chain_case> {};

std::string line_of(const std::string &map, const std::string &start) {
    std::istringstream in(map);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) return line;
    return "";
}

TEST_P(map_chains, a_link_without_a_header_goes_on_from_the_write) {
    const chain_case &c = GetParam();
    pc &m = boot({"TICKHORN.COM", "BRKWATCH.COM", "HOOKER.COM", "TICKRES.COM"});
    std::vector<uint32_t> held{m.vector(c.vector)};
    for (const std::string &command : c.commands) {
        run(m, command, exit_type::resident);
        held.push_back(m.vector(c.vector));
    }
    std::string expected = "INT " + hex(c.vector, 2) + "h  " + c.chain;
    for (size_t k = 0; k < held.size(); ++k)
        for (size_t at; (at = expected.find("{" + std::to_string(k) + "}")) != std::string::npos;)
            expected.replace(at, 3, far_text(held[k]));
    const std::string map = memory_map(m);
    EXPECT_EQ(line_of(map, "INT " + hex(c.vector, 2) + "h "), expected) << map;
}

INSTANTIATE_TEST_SUITE_P(
    hooks, map_chains,
    ::testing::Values(
        chain_case{"brkwatch_in_front_of_tickhorn", {"TICKHORN.COM", "BRKWATCH.COM"}, 0x08,
                   "BRKWATCH {2} -> (from the write) TICKHORN {1} -> BIOS {0}"},
        chain_case{"a_header_in_front_of_them", {"TICKHORN.COM", "BRKWATCH.COM", "HOOKER.COM HDR 08"}, 0x08,
                   "HOOKER {3} -> BRKWATCH {2} -> (from the write) TICKHORN {1} -> BIOS {0}"},
        chain_case{"two_bare_jumps", {"HOOKER.COM RAW 1C", "HOOKER.COM RAW 1C"}, 0x1C,
                   "HOOKER {2} -> (from the write) HOOKER {1} -> (from the write) BIOS {0}"},
        chain_case{"set_through_dos", {"TICKRES.COM"}, 0x08, "TICKRES {1} -> (from the write) BIOS {0}"}),
    [](const auto &info) { return std::string(info.param.name); });

// The watch on its own: a vector written in two halves with interrupts off
// is taken whole, as written by the program that ran when its first half
// was seen; one written by the host with nothing running since is not
// taken yet.
TEST(vector_watch, a_vector_written_in_halves_with_interrupts_off_is_taken_whole) {
    class cpu c(false);
    const uint32_t old_vector = 0xF0000010, handler = 0x12340100;
    c.write32(4 * 0x08, old_vector);
    vector_watch w;
    w.start(c);
    registers r;
    r.eflags = 0x0002;  // interrupts off
    c.set_regs(r);
    c.write16(4 * 0x08, uint16_t(handler));
    w.look(c, 0x1234);
    c.write16(4 * 0x08 + 2, uint16_t(handler >> 16));
    w.look(c, 0x1234);
    r.eflags |= flag_interrupt;
    c.set_regs(r);
    w.look(c, 0x0112);  // the parent runs by now
    EXPECT_EQ(w.held_before(0x08, handler, 0x1234), old_vector);
    EXPECT_EQ(w.held_before(0x08, handler, 0x0112), std::nullopt) << "written by the program seen first";
    EXPECT_EQ(w.held_before(0x08, (handler & 0xFFFF0000u) | uint16_t(old_vector), 0x1234), std::nullopt)
        << "the half-written vector is no value of its own";
    c.write32(4 * 0x1C, handler);
    EXPECT_EQ(w.held_before(0x1C, handler, 0x1234), std::nullopt);
}

}  // namespace
}  // namespace bench
