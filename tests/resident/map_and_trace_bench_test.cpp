// What dosrun shows a resident program's developer.  The map: the blocks
// with their owners and kinds, and each vector that leads into a program
// with its chain through the hook headers, named program by program down to
// the BIOS, before and after an unload that splices tickhorn out from under
// HOOKER.  The trace: each interrupt as it enters each program's handler.
#include <sstream>

#include "bench/hex.h"
#include "bench/memory_map.h"
#include "resident_bench.h"

namespace resident_tests {
namespace {

class map_and_trace : public program_bench {};

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

bool has_line(const std::string &map, const std::string &line) {
    const auto all = lines_of(map);
    return std::find(all.begin(), all.end(), line) != all.end();
}

// The block line of a segment: "  SSSS  ...  OWNER  kind".
std::string block_line(const std::string &map, uint16_t segment) {
    char start[16];
    std::snprintf(start, sizeof start, "  %04X ", segment);
    for (const auto &l : lines_of(map))
        if (l.rfind(start, 0) == 0) return l;
    return "";
}

TEST_F(map_and_trace, blocks_and_chains_by_program_down_to_the_bios) {
    pc &m = boot(resident_programs);
    const uint16_t tickhorn = run(m, "TICKHORN.COM", bench::exit_type::resident);
    const uint16_t hooker = run(m, "HOOKER.COM HDR 2D 08", bench::exit_type::resident);
    run(m, "HOOKER.COM RAW 1C", bench::exit_type::resident);
    const std::string bios_tick = "BIOS F000:" + bench::hex(m.rom().timer_tick, 4);
    const std::string bios_iret = "BIOS F000:" + bench::hex(m.rom().iret_only, 4);
    const uint32_t tick08 = far(tickhorn, symbol("TICKHORN.COM", "int08h_hdr"));
    const uint32_t tick2d = far(tickhorn, symbol("TICKHORN.COM", "int2dh_hdr"));

    const std::string before = bench::memory_map(m);
    EXPECT_TRUE(has_line(before, "INT 08h  HOOKER " + far_text(m.vector(0x08)) + " -> TICKHORN " + far_text(tick08) +
                                     " -> " + bios_tick)) << before;
    EXPECT_TRUE(has_line(before, "INT 2Dh  HOOKER " + far_text(m.vector(0x2D)) + " -> TICKHORN " + far_text(tick2d) +
                                     " -> " + bios_iret)) << before;
    EXPECT_TRUE(has_line(before, "INT 1Ch  HOOKER " + far_text(m.vector(0x1C)) + " -> (from the write) " + bios_iret))
        << before;
    EXPECT_EQ(lines_of(before).size(), 1 + 1 + m.dos().memory().chain().size() + 1 + 3) << before;
    const struct {
        uint16_t segment;
        const char *owner, *kind;
    } blocks[] = {{tickhorn, "TICKHORN", "program"}, {uint16_t(tickhorn - 5), "TICKHORN", "environment"},
                  {hooker, "HOOKER", "program"}, {m.dos().memory().chain().back().segment, "FREE", "free"}};
    for (const auto &b : blocks) {
        const std::string line = block_line(before, b.segment);
        SCOPED_TRACE(line);
        std::istringstream words(line);
        std::string segment, owner, kind;
        unsigned paragraphs = 0, bytes = 0;
        words >> segment >> paragraphs >> bytes >> owner >> kind;
        EXPECT_EQ(owner, b.owner);
        EXPECT_EQ(kind, b.kind);
        EXPECT_EQ(bytes, paragraphs * 16);
    }

    // The second copy unloads the first on "u": HOOKER's headers lead
    // straight to the BIOS, and tickhorn is in no chain and no block.
    m.type({"u"});
    run(m, "TICKHORN.COM", bench::exit_type::normal);
    const std::string after = bench::memory_map(m);
    EXPECT_TRUE(has_line(after, "INT 08h  HOOKER " + far_text(m.vector(0x08)) + " -> " + bios_tick)) << after;
    EXPECT_TRUE(has_line(after, "INT 2Dh  HOOKER " + far_text(m.vector(0x2D)) + " -> " + bios_iret)) << after;
    EXPECT_EQ(after.find("TICKHORN"), std::string::npos) << after;

    // A vector left pointing into memory DOS has given back shows as FREE.
    m.set_vector(0x60, tickhorn, 0x0100);
    EXPECT_TRUE(has_line(bench::memory_map(m), "INT 60h  FREE " + far_text(far(tickhorn, 0x100)) +
                                                   " (no hook header here: the chain is not followed further)"));
}

TEST_F(map_and_trace, the_trace_shows_each_handler_an_interrupt_enters) {
    pc &m = boot({"TICKHORN.COM", "HOOKER.COM"}, [](bench::pc_config &c) { c.trace = true; });
    const uint16_t tickhorn = run(m, "TICKHORN.COM", bench::exit_type::resident);
    const uint16_t hooker = run(m, "HOOKER.COM HDR 08", bench::exit_type::resident);
    const uint16_t raw = run(m, "HOOKER.COM RAW 1C", bench::exit_type::resident);
    const size_t from = m.trace().size();
    ASSERT_EQ(m.run_ticks(2), stop::limit);
    const std::string hooker_hdr = far_text(m.vector(0x08)),
                      tickhorn_hdr = far_text(far(tickhorn, symbol("TICKHORN.COM", "int08h_hdr")));
    ASSERT_EQ(m.vector(0x08) >> 16, hooker);
    // Each tick: HOOKER's header, then tickhorn's (HOOKER passes the tick
    // on), then the BIOS's INT 1Ch straight into the other HOOKER.
    const std::vector<std::string> expected = {
        "INT 08h enters HOOKER's hook header at " + hooker_hdr,
        "INT 08h enters TICKHORN's hook header at " + tickhorn_hdr,
        "INT 1Ch enters HOOKER at " + far_text(m.vector(0x1C)) + " (no hook header)",
    };
    ASSERT_EQ(m.vector(0x1C) >> 16, raw);
    std::vector<std::string> seen;
    for (size_t k = from; k < m.trace().size(); ++k) {
        const std::string &t = m.trace()[k];
        const std::string event = t.substr(t.find(' ') + 1);
        if (event.find(" enters ") != std::string::npos) seen.push_back(event);
    }
    std::vector<std::string> twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_EQ(seen, twice);
}

}  // namespace
}  // namespace resident_tests
