// The start-up and exit of every program, on the bench: INT 00h points at
// the program's divide-error stop while it runs, and the vectors it took
// over are back when it ends, whichever way it ends.
#include "tests/support/program_bench.h"
#include "tests/support/elf_symbols.h"

namespace {

using namespace bench;

class startup : public test_support::program_bench {};

TEST_F(startup, a_divide_error_stops_the_program_and_puts_the_vectors_back) {
    pc &m = boot({"DIVZERO.COM"}, true);
    uint32_t before[4];
    const uint8_t numbers[4] = {0x00, 0x04, 0x05, 0x06};
    for (int k = 0; k < 4; ++k) before[k] = m.vector(numbers[k]);

    ASSERT_TRUE(m.start("DIVZERO.COM"));
    const uint16_t psp = m.dos().current_psp();
    const test_support::elf_symbols syms = test_support::symbols_of("DIVZERO.COM");
    ASSERT_TRUE(syms.find("kit_divide_stop").has_value());
    ASSERT_EQ(m.run_until_address(psp, uint16_t(*syms.find("main")), 10), stop::address);
    EXPECT_EQ(m.vector(0x00), uint32_t(psp) << 16 | *syms.find("kit_divide_stop"));

    ASSERT_EQ(m.run_until_exit(10), stop::program_ended);
    // The message goes to standard error, which is the console too.
    EXPECT_EQ(m.transcript(), "dividing\r\n");
    EXPECT_EQ(m.screen_text().substr(0, 22), "dividing\nDivide error\n");
    ASSERT_EQ(m.dos().exits().size(), 1u);
    EXPECT_EQ(m.dos().exits()[0].code, 0xFF);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(m.vector(numbers[k]), before[k]) << "INT " << int(numbers[k]);
    for (const auto &w : m.guard()->strays()) ADD_FAILURE() << w.describe();
}

// coreleft counts the near heap below the stack, farcoreleft what lies past
// the stack up to the end of the memory block as DOS gave it at load (its
// MCB's size before the start-up's resize), biosmemory the BIOS's figure.
TEST_F(startup, the_memory_figures_match_what_the_machine_holds) {
    pc &m = boot({"MEMFIG.COM"});
    const test_support::elf_symbols syms = test_support::symbols_of("MEMFIG.COM");
    const uint32_t heap = *syms.find("__heap_start"), top = *syms.find("__stack_top");
    // The block as the bench's DOS gave it, before the program's first
    // instruction; the start-up shrinks it before main.
    ASSERT_TRUE(m.start("MEMFIG.COM"));
    const uint16_t psp = m.dos().current_psp();
    uint16_t block = 0;
    for (const auto &b : m.dos().memory().chain())
        if (b.segment == psp) block = b.size;
    ASSERT_GT(block, 0) << "the program's block";
    ASSERT_EQ(m.run_until_address(psp, uint16_t(*syms.find("main")), 10), stop::address);
    ASSERT_EQ(m.run_until_exit(10), stop::program_ended);
    unsigned core = 0, bios = 0, sp = 0;
    unsigned long far_free = 0;
    ASSERT_EQ(std::sscanf(m.transcript().c_str(), "%u %lu %u %u", &core, &far_free, &bios, &sp), 4) << m.transcript();

    EXPECT_EQ(bios, 640u) << "INT 12h";
    // The stack pointer that coreleft saw lies a few frames below the one
    // main printed; both are well inside the 1024-byte stack.
    ASSERT_LT(sp, top);
    ASSERT_GT(sp, top - 1024);
    EXPECT_EQ(core % 16, 0u);
    EXPECT_LE(core, sp - heap - 544);
    EXPECT_GE(core + 64, sp - heap - 544);

    const uint32_t end = uint32_t(block) * 16;
    uint32_t expected = end > top ? end - top : 0;
    if (expected > 16) expected -= 16;
    EXPECT_EQ(far_free, expected & ~15u);
}

}  // namespace
