// Stories in random orders: tickhorn, brkbell, brkwatch and IDHOLD started
// (each answering "u", "y" or "n" if it finds a copy), Ctrl-Breaks, ticks
// and unload requests straight through INT 2Dh, 25 steps a story, seeded.
// Nothing is expected of a row beyond what every story checks after every
// step (story.h): a refused unload writes nothing, every write outside a
// program's own memory is a live header's `prev`, no vector or chain leads
// into memory DOS has given back, and the bench meets no fault.
// (Before brkbell and brkwatch checked that the timer vector they write
// back still leads into a live program, a tenth of these seeds sent INT 08h
// into freed memory.)
#include <random>

#include "story.h"

namespace cross_program {
namespace {

std::vector<step> random_story(uint32_t seed) {
    std::mt19937 random(seed);  // the engine's sequence is the same everywhere
    const char *programs[] = {"tickhorn", "brkbell", "brkwatch", "idhold"};
    const char *keys[] = {"u", "y", "n"};
    std::vector<step> steps;
    for (int k = 0; k < 25; ++k) {
        switch (random() % 5) {
        case 0:
        case 1: {
            const char *program = programs[random() % 4];
            steps.push_back(launch(program, keys[random() % 3]));
            break;
        }
        case 2: steps.push_back(ctrl_break()); break;
        case 3: steps.push_back(ticks(1 + random() % 60)); break;
        default: steps.push_back(ask_unload(uint8_t(random() % 4))); break;
        }
    }
    return steps;
}

class RandomOrders : public resident_tests::resident_bench, public ::testing::WithParamInterface<int> {};

TEST_P(RandomOrders, EveryStepKeepsTheChainsAndTheMemorySound) {
    pc &m = boot([](bench::pc_config &c) { c.guard = true; });
    for (const char *f : {"TICKHORN.COM", "BRKBELL.COM", "BRKWATCH.COM", "IDHOLD.COM", "PROBE.COM"})
        install(std::filesystem::path(DOS_DIR) / f);
    const std::vector<step> steps = random_story(uint32_t(GetParam()));
    std::string told;
    for (size_t k = 0; k < steps.size(); ++k) told += "  " + std::to_string(k) + ": " + describe(steps[k]) + "\n";
    SCOPED_TRACE("the story:\n" + told);
    story s(m, steps);
}

INSTANTIATE_TEST_SUITE_P(seeds, RandomOrders, ::testing::Range(1, 41),
                         [](const auto &info) { return "seed_" + std::to_string(info.param); });

}  // namespace
}  // namespace cross_program
