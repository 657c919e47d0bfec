// The kit's own unhooking from compiled code, remove_tsr_vect over
// find_hook_link, on chains that UNHOOK builds on a slot of its own: the one
// cell that led to our header, and only it, gets the new handler; a chain
// that does not reach the header by genuine headers, or only beyond the
// walk's limit, is left exactly as it was.
#include "resident_bench.h"

namespace resident_tests {
namespace {

struct unhook_case {
    const char *name;
    const char *chain;  // UNHOOK's words
    const char *reply;  // its line: the answer and the cells that changed
};

class unhook : public program_bench, public ::testing::WithParamInterface<unhook_case> {};

TEST_P(unhook, only_the_cell_in_front_of_the_header_changes) {
    pc &m = boot({"UNHOOK.COM"});
    std::string out = output_of(m, std::string("UNHOOK.COM ") + GetParam().chain, bench::exit_type::normal);
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    EXPECT_EQ(out, std::string(GetParam().reply) + "\n");
}

INSTANTIATE_TEST_SUITE_P(chains, unhook,
    ::testing::Values(unhook_case{"first_on_the_vector", "A", "yes slot=DEF"},
                      unhook_case{"behind_one_header", "1 A", "yes H1=DEF"},
                      unhook_case{"in_the_middle", "3 A 2", "yes H3=DEF"},  // those behind keep theirs
                      unhook_case{"at_the_walks_limit", "64 A", "yes H64=DEF"},
                      unhook_case{"one_header_beyond_it", "65 A", "no"},
                      unhook_case{"behind_an_unsigned_header", "2 U A", "no"},
                      unhook_case{"named_another_way", "1 X", "no"},  // our memory, segment + 1
                      unhook_case{"not_on_the_chain", "2", "no"},
                      unhook_case{"in_a_circle", "3 LOOP", "no"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace resident_tests
