// Stories in random orders: tickhorn, brkbell, brkwatch and IDHOLD started
// (each answering "u", "y" or "n" if it finds a copy), memregs run with
// ticks and perhaps a Ctrl-Break while it waits, irqtone copies and INT 73h,
// Ctrl-Breaks, ticks and unload requests straight through INT 2Dh; 25 draws
// a story, seeded.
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
        switch (random() % 7) {
        case 0:
        case 1: {
            const char *program = programs[random() % 4];
            steps.push_back(launch(program, keys[random() % 3]));
            break;
        }
        case 2: steps.push_back(ctrl_break()); break;
        case 3: steps.push_back(ticks(1 + random() % 60)); break;
        case 4: steps.push_back(ask_unload(uint8_t(random() % 4))); break;
        case 5:  // memregs in the foreground, with ticks and perhaps a break while it waits
            steps.push_back(begin("memregs"));
            steps.push_back(ticks(1 + random() % 80));
            if (random() % 2) steps.push_back(ctrl_break());
            steps.push_back(key("x"));
            break;
        default:
            if (random() % 2) steps.push_back(start("irqtone"));
            else steps.push_back(raise73(100 + random() % 100));
            break;
        }
    }
    return steps;
}

class RandomOrders : public test_support::program_bench, public ::testing::WithParamInterface<int> {};

TEST_P(RandomOrders, EveryStepKeepsTheChainsAndTheMemorySound) {
    pc &m = boot({"TICKHORN.COM", "BRKBELL.COM", "BRKWATCH.COM", "IDHOLD.COM", "PROBE.COM", "MEMREGS.COM", "IRQTONE.COM"}, true);
    const std::vector<step> steps = random_story(uint32_t(GetParam()));
    std::string told;
    for (size_t k = 0; k < steps.size(); ++k) told += "  " + std::to_string(k) + ": " + describe(steps[k]) + "\n";
    SCOPED_TRACE("the story:\n" + told);
    story s(m, steps);
}

INSTANTIATE_TEST_SUITE_P(seeds, RandomOrders, ::testing::Range(1, 25),
                         [](const auto &info) { return "seed_" + std::to_string(info.param); });

}  // namespace
}  // namespace cross_program
