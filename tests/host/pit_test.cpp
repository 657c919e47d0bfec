// The 8254 counter arithmetic behind delay().
#include <gtest/gtest.h>

#include "kit/machine/pit.h"

namespace {

using pit::mode;

struct elapsed_case {
    const char *what;
    mode m;
    uint16_t reload;  // as programmed: 0 is 65536
    uint16_t from, to;
    uint32_t clocks;
};

TEST(PitElapsedClocks, Table) {
    const elapsed_case cases[] = {
        {"mode 2, no change", mode::rate_generator, 0, 500, 500, 0},
        {"mode 2, plain count", mode::rate_generator, 0, 1000, 900, 100},
        {"mode 2, wrap through 1 to 65536", mode::rate_generator, 0, 5, 65530, 11},
        {"mode 2, from the reload value read as 0", mode::rate_generator, 0, 0, 65535, 1},
        {"mode 2, reload 65535 is not 65536", mode::rate_generator, 65535, 5, 65530, 10},
        {"mode 2, to the reload value read as 0", mode::rate_generator, 0, 3, 0, 3},
        {"mode 2, small reload, wrap", mode::rate_generator, 1000, 10, 995, 15},
        {"mode 2, small reload, bottom to top", mode::rate_generator, 1000, 1, 1000, 1},
        {"mode 3, no change", mode::square_wave, 0, 500, 500, 0},
        {"mode 3, steps of 2", mode::square_wave, 0, 1000, 900, 50},
        {"mode 3, wrap through 2 to 65536", mode::square_wave, 0, 4, 65534, 3},
        {"mode 3, from the reload value read as 0", mode::square_wave, 0, 0, 65534, 1},
        {"mode 3, nearly a whole pass", mode::square_wave, 0, 2, 4, 32767},
        {"mode 3, small reload, wrap", mode::square_wave, 1000, 2, 998, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pit::elapsed_clocks(c.from, c.to, c.m, c.reload), c.clocks) << c.what;
}

// What a latch of a running channel reads `t` clocks after it loaded its
// reload value (as programmed: 0 is 65536).
uint16_t counter_after(mode m, uint16_t reload, uint64_t t) {
    const uint32_t span = reload == 0 ? 65536 : reload;
    if (m == mode::rate_generator) return (uint16_t)(span - t % span);
    return (uint16_t)(span - 2 * (t % (span / 2)));
}

// Summing the clocks between successive readings of a channel that runs
// through many passes gives back the clocks that went by, whatever the poll
// interval (below one pass) and however the readings fall on the wrap.
TEST(PitElapsedClocks, SumsOverManyPassesToTheTimeThatWentBy) {
    struct run { mode m; uint16_t reload; uint32_t poll; };
    const run runs[] = {
        {mode::square_wave, 0, 1},         {mode::square_wave, 0, 997},
        {mode::square_wave, 0, 32767},     {mode::rate_generator, 0, 1},
        {mode::rate_generator, 0, 4099},   {mode::rate_generator, 0, 65535},
        {mode::square_wave, 1194, 311},    {mode::rate_generator, 1193, 1192},
    };
    for (const auto &r : runs) {
        const uint64_t total = 300000;
        uint64_t sum = 0;
        uint16_t last = counter_after(r.m, r.reload, 0);
        for (uint64_t t = r.poll; t <= total; t += r.poll) {
            const uint16_t now = counter_after(r.m, r.reload, t);
            sum += pit::elapsed_clocks(last, now, r.m, r.reload);
            last = now;
        }
        EXPECT_EQ(sum, total / r.poll * r.poll) << "mode " << (int)r.m << " reload " << r.reload
                                                << " poll " << r.poll;
    }
}

TEST(PitModeFromStatus, AcceptsOnlyBinaryLowHighMode2Or3) {
    struct status_case { uint8_t status; bool usable; mode m; };
    const status_case cases[] = {
        {0x36, true, mode::square_wave},      // as the BIOS programs channel 0
        {0xB6, true, mode::square_wave},      // the same with the output high
        {0x76, true, mode::square_wave},      // null count: a new count not yet loaded
        {0x3E, true, mode::square_wave},      // mode bits 111 are mode 3 too
        {0x34, true, mode::rate_generator},
        {0x3C, true, mode::rate_generator},   // mode bits 110 are mode 2 too
        {0x30, false, mode::square_wave},     // mode 0
        {0x38, false, mode::square_wave},     // mode 4
        {0x16, false, mode::square_wave},     // low byte access only
        {0x37, false, mode::square_wave},     // BCD counting
        {0xFF, false, mode::square_wave},     // nothing answered on the bus
    };
    for (const auto &c : cases) {
        mode m = mode::square_wave;
        EXPECT_EQ(pit::mode_from_status(c.status, m), c.usable) << std::hex << (int)c.status;
        if (c.usable) EXPECT_EQ(m, c.m) << std::hex << (int)c.status;
    }
}

}  // namespace
