// The soak, short and seeded, both install orders (soak_scenario.h).
#include <gtest/gtest.h>

#include "soak_scenario.h"

namespace {

struct soak_case {
    const char *name;
    soak::order order;
    uint32_t seed;
};

void PrintTo(const soak_case &c, std::ostream *os) { *os << c.name; }

class Soak : public testing::TestWithParam<soak_case> {};

TEST_P(Soak, TheForegroundSeesNoChangeAndTheUnloadsLeaveTheMachineAsItWas) {
    const auto drive = std::filesystem::path(testing::TempDir()) /
                       ("soak-" + std::string(GetParam().name) + "-" + std::to_string(::getpid()));
    soak::scenario s(DOS_DIR, drive);
    const soak::result r = s.run(GetParam().order, 2500, GetParam().seed);
    for (const auto &p : r.problems) ADD_FAILURE() << p;
    // The run met what it was meant to meet.
    EXPECT_GT(r.n.breaks, 0u);
    EXPECT_GT(r.n.irq73, 0u);
    EXPECT_GT(r.n.nested_ticks, 0u);
    EXPECT_EQ(r.n.queries_answered, r.n.queries) << "every installation check was answered";
    EXPECT_GT(r.n.rounds, 1000u) << "the foreground ran";
    std::filesystem::remove_all(drive);
}

INSTANTIATE_TEST_SUITE_P(orders, Soak,
                         testing::Values(soak_case{"tickhorn_first", soak::order::tickhorn_first, 1},
                                         soak_case{"brkbell_first", soak::order::brkbell_first, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
