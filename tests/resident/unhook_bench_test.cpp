// The kit's own unhooking from compiled code, remove_tsr_vect over
// find_hook_link, on chains that UNHOOK builds on a slot of its own: the one
// cell that led to our header, and only it, gets the new handler; a chain
// that does not reach the header by genuine headers, or only beyond the
// walk's limit, is left exactly as it was.
#include "resident_bench.h"

namespace resident_tests {
namespace {

struct unhook_case {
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
    ::testing::Values(unhook_case{"A", "yes slot=DEF"},          // first on the vector: the slot itself
                      unhook_case{"1 A", "yes H1=DEF"},          // behind one later header
                      unhook_case{"3 A 2", "yes H3=DEF"},        // in the middle; those behind keep theirs
                      unhook_case{"64 A", "yes H64=DEF"},        // the longest walk
                      unhook_case{"65 A", "no"},                 // one header more than the walk follows
                      unhook_case{"2 U A", "no"},                // behind a header without its signature
                      unhook_case{"1 X", "no"},                  // our memory, named another way
                      unhook_case{"2", "no"},                    // not on the chain at all
                      unhook_case{"3 LOOP", "no"}));             // a chain that runs in a circle

}  // namespace
}  // namespace resident_tests
