// irqtone on the bench: the report against the registers the bench saw at
// each line, the resident part it keeps, and INT 73h raised by a program,
// by the request line, inside DOS, nested and through two copies.
#include <map>

#include "irqtone_memory.h"
#include "report_bench.h"

namespace report_tests {
namespace {

const std::string irqtone = "IRQTONE.COM";
constexpr uint16_t tone_divisor = divisor_of(12000);

// What RAISE73 shows of the screen after one Handler ran (it starts with
// the cursor at column 5 of row 1): "HANDLER" at the start of the next row,
// "...RUNNiNG" and "...DONE" from column 17.
const std::string one_handler_rows =
    "\r\n"
    "HANDLER         ...RUNNiNG\r\n"
    "                ...DONE\r\n"
    "\r\n\r\n\r\n"
    "cursor 1,4\r\nback\r\n";

class irqtone_bench : public program_bench {
protected:
    // Installs a copy; returns its PSP.
    uint16_t install_copy(pc &m) {
        uint16_t psp = 0;
        output_of(m, irqtone, exit_type::resident, &psp);
        return psp;
    }
    uint16_t handler_offset() { return sym16(irqtone, "Handler"); }
    bool busy(pc &m, uint16_t psp) { return m.cpu().read8(bench::linear(psp, sym16(irqtone, "private_stack_busy"))); }
    uint16_t mysp(pc &m, uint16_t psp) { return m.cpu().read16(bench::linear(psp, sym16(irqtone, "mysp"))); }
    void expect_private_stack_free(pc &m, uint16_t psp) {
        EXPECT_FALSE(busy(m, psp));
        EXPECT_EQ(mysp(m, psp), sym16(irqtone, "private_stack_top"));
    }
    // The bench's default handler of the slave controller's lines, which
    // sends both end-of-interrupts: what Handler found on INT 73h.
    uint32_t rom_default_73(pc &m) { return far(bench::rom_segment, m.rom().slave_irq_default); }
};

// Each line holds the register the bench saw at the first instruction of
// that line; the memory line's figure is checked against DOS's own below.
TEST_F(irqtone_bench, report_shows_each_register_as_it_was_just_before_its_line) {
    pc &m = boot(report_programs, true);
    ASSERT_TRUE(m.start(irqtone));
    const uint16_t psp = m.dos().current_psp();
    ASSERT_EQ(m.run_until_address(psp, sym16(irqtone, "PlaceInfo"), 10), stop::address);
    const uint16_t sp_in_placeinfo = m.regs().sp();

    struct line {
        const char *name;
        uint16_t value;
    };
    std::vector<line> lines;
    for (const char *name : {"AX", "BX", "CX", "DX", "DI", "SI", "BP", "SP", "ES", "SS", "DS", "CS"}) {
        std::string label = "placeinfo_";
        for (const char *c = name; *c; ++c) label += char(std::tolower(*c));
        ASSERT_EQ(m.run_until_address(psp, sym16(irqtone, label), 10), stop::address) << label;
        const bench::registers r = m.regs();
        const std::map<std::string, uint16_t> now = {
            {"AX", r.ax()}, {"BX", r.bx()}, {"CX", r.cx()}, {"DX", r.dx()}, {"DI", uint16_t(r.edi)},
            {"SI", uint16_t(r.esi)}, {"BP", uint16_t(r.ebp)}, {"SP", r.sp()}, {"ES", r.es},
            {"SS", r.ss}, {"DS", r.ds}, {"CS", r.cs}};
        lines.push_back({name, now.at(name)});
    }
    ASSERT_EQ(m.run_until_exit(50), stop::program_ended);

    const std::string &out = m.transcript();
    const std::string ram_line = out.substr(0, out.find("\r\n") + 2);
    EXPECT_EQ(ram_line.rfind("The RAM memory ammount is ", 0), 0u) << out;
    std::string expected = ram_line;
    for (const line &l : lines) {
        char text[32];
        std::snprintf(text, sizeof text, "%s = %8X\r\n", l.name, unsigned(l.value));
        expected += text;
    }
    EXPECT_EQ(m.transcript(), expected);
    // AX is the memory line's character count ("\n" counts one); SP is
    // PlaceInfo's own; the segments are the program's one segment.
    EXPECT_EQ(lines[0].value, ram_line.size() - 1);
    EXPECT_EQ(lines[7].value, sp_in_placeinfo);
    for (size_t k = 8; k < 12; ++k) EXPECT_EQ(lines[k].value, psp) << lines[k].name;
    expect_no_stray_writes(m);
}

// The memory line against DOS's own figure (irqtone_memory.h): the size of
// the block DOS gives irqtone at load, as its memory control block holds it
// before the start-up's resize.  A block of DOS's own taken beforehand
// leaves less and less, down to the least irqtone runs in, where each of
// the two figures is 0.
TEST_F(irqtone_bench, memory_line_is_twice_the_memory_past_its_segment_in_the_block_dos_gave) {
    const uint32_t segment_bytes = symbol(irqtone, "__stack_top"), least = symbol(irqtone, "__mem_paras");
    constexpr uint16_t dos_owner = 0x0008;
    // What DOS gives a program at load, as its MCB chain holds it.
    auto block_at_load = [](pc &m) -> uint32_t {
        for (const auto &b : m.dos().memory().chain())
            if (b.segment == m.dos().current_psp()) return b.size;
        return 0;
    };
    // The environment's block and the MCBs take some of the largest free block.
    uint32_t overhead = 0;
    {
        pc &m = boot(report_programs);
        const uint32_t largest = m.dos().memory().largest_free();
        ASSERT_TRUE(m.start(irqtone));
        overhead = largest - block_at_load(m);
    }
    for (uint32_t wanted : {0u, 0x2000u, least + 3, least + 2, least + 1, least}) {
        SCOPED_TRACE("block of " + (wanted ? std::to_string(wanted) : std::string("all the")) + " paragraphs");
        pc &m = boot(report_programs);
        if (wanted) {
            bench::dos_error error{};
            const uint32_t largest = m.dos().memory().largest_free();
            ASSERT_TRUE(m.dos().memory().allocate(uint16_t(largest - wanted - overhead - 1), dos_owner, error));
        }
        ASSERT_TRUE(m.start(irqtone));
        const uint32_t block = block_at_load(m);
        if (wanted) ASSERT_EQ(block, wanted);
        const size_t from = m.transcript().size();
        ASSERT_EQ(m.run_until_exit(50), stop::program_ended);
        EXPECT_EQ(m.dos().exits().back().type, exit_type::resident);
        const std::string out = m.transcript().substr(from);
        EXPECT_EQ(out.substr(0, out.find("\r\n")), irqtone_ram_line(block, segment_bytes));
        for (const auto &f : m.failures()) ADD_FAILURE() << "bench: " << f;
    }
}

// Resident with exit code 0, keeping only its resident part: the PSP up
// to the paragraph that holds the private stack's last byte.
TEST_F(irqtone_bench, stays_resident_with_code_0_and_its_resident_part_only) {
    pc &m = boot(report_programs, true);
    const uint32_t old73 = m.vector(0x73);
    const uint16_t psp = install_copy(m);
    const bench::program_exit &e = m.dos().exits().back();
    EXPECT_EQ(e.code, 0);
    const uint16_t kept = uint16_t((symbol(irqtone, "__resident_end") + 15) / 16);
    EXPECT_EQ(e.resident_paragraphs, kept);
    EXPECT_LT(kept * 16u, symbol(irqtone, "__stack_top")) << "main's stack and the report are given back";
    test_support::expect_own_block(m, psp, kept);

    EXPECT_EQ(m.vector(0x73), far(psp, handler_offset()));
    EXPECT_EQ(m.cpu().read32(bench::linear(psp, sym16(irqtone, "Int73"))), old73);
    const uint32_t sregs = bench::linear(psp, sym16(irqtone, "stSregs"));
    EXPECT_EQ(m.cpu().read16(sregs + 0), psp) << "es";
    EXPECT_EQ(m.cpu().read16(sregs + 2), 0) << "cs";
    EXPECT_EQ(m.cpu().read16(sregs + 4), 0) << "ss";
    EXPECT_EQ(m.cpu().read16(sregs + 6), psp) << "ds";
    expect_private_stack_free(m, psp);
    expect_no_stray_writes(m);
}

// Ctrl-C in the report: DOS ends the program at its next console write,
// before anything is hooked; nothing of it stays.
TEST_F(irqtone_bench, ctrl_c_in_the_report_ends_it_with_nothing_hooked) {
    pc &m = boot(report_programs, true);
    const uint32_t old73 = m.vector(0x73), old23 = m.vector(0x23);
    ASSERT_TRUE(m.start(irqtone));
    const uint16_t psp = m.dos().current_psp();
    ASSERT_EQ(m.run_until_address(psp, sym16(irqtone, "placeinfo_dx"), 10), stop::address);
    ASSERT_TRUE(m.press_at(m.clock() + 10, "Ctrl-C"));
    ASSERT_EQ(m.run_until_exit(20), stop::program_ended);
    EXPECT_EQ(m.dos().exits().back().type, exit_type::ctrl_c);
    EXPECT_EQ(m.transcript().find("SP ="), std::string::npos) << m.transcript();
    EXPECT_EQ(m.vector(0x73), old73);
    EXPECT_EQ(m.vector(0x23), old23);
    for (const auto &b : m.dos().memory().chain()) EXPECT_NE(b.owner, psp) << test_support::chain_text(m);
    expect_no_stray_writes(m);
}

// Line 11 at the first instruction after the vector is written, while the
// installation still runs: Handler finds what it needs in place (stSregs,
// Int73, the private stack), does its work, and the installation then goes
// on to stay resident.
TEST_F(irqtone_bench, a_request_right_after_the_vector_is_written_is_served) {
    pc &m = boot(report_programs, true);
    ASSERT_TRUE(m.start(irqtone));
    const uint16_t psp = m.dos().current_psp();
    ASSERT_EQ(m.run_until_address(psp, sym16(irqtone, "main"), 10), stop::address);
    const uint32_t old73 = m.vector(0x73);
    ASSERT_EQ(m.run_until_address(psp, sym16(irqtone, "_Z7setvecthj"), 10), stop::address);
    for (int i = 0; i < 1000 && m.vector(0x73) == old73; ++i) ASSERT_EQ(m.run_instructions(1), stop::limit);
    ASSERT_EQ(m.vector(0x73), far(psp, handler_offset()));
    m.irq_at(m.clock(), 11);
    ASSERT_EQ(m.run_until_exit(200), stop::program_ended);
    EXPECT_EQ(m.dos().exits().back().type, exit_type::resident);
    EXPECT_EQ(m.dos().exits().back().code, 0);
    const auto t = tones_of(m);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0].ms(), 5000, 2);
    EXPECT_NE(m.screen_text().find("HANDLER         ...RUNNiNG\n                ...DONE"), std::string::npos)
        << m.screen_text();
    EXPECT_EQ(m.pic().slave().isr(), 0);
    EXPECT_EQ(m.pic().master().isr(), 0);
    expect_private_stack_free(m, psp);
    expect_no_stray_writes(m);
}

// INT 73h from a program: the texts on the screen through the BIOS (not in
// the program's redirected output, and no DOS call), 12000 Hz for 5 s with
// the timer served meanwhile, "...DONE", and only then the previous handler.
TEST_F(irqtone_bench, int73_from_a_program_announces_sounds_and_then_passes_on) {
    pc &m = boot(report_programs, [](bench::pc_config &c) { c.guard = c.trace = true; });
    const uint16_t psp = install_copy(m);
    ASSERT_TRUE(m.start("RAISE73.COM > R.TXT"));
    ASSERT_EQ(m.run_until_address(psp, handler_offset(), 10), stop::address);
    const size_t trace_at_entry = m.trace().size();
    const size_t events = m.speaker().size();
    const uint32_t ticks_at_entry = bios_ticks(m);

    const uint32_t previous = rom_default_73(m);
    ASSERT_EQ(m.run_until_address(uint16_t(previous >> 16), uint16_t(previous), 200), stop::address);
    EXPECT_EQ(dos_calls_since(m, trace_at_entry), 0u);
    const std::string screen = m.screen_text();
    EXPECT_NE(screen.find("\n                ...DONE"), std::string::npos) << "DONE before the previous handler\n" << screen;
    const auto t = tones_of(m, events);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].divisor, tone_divisor);
    EXPECT_NEAR(t[0].ms(), 5000, 2);
    EXPECT_NEAR(double(bios_ticks(m) - ticks_at_entry), 5000 / 54.925, 1.5) << "ticks served during the tone";
    expect_private_stack_free(m, psp);

    ASSERT_EQ(m.run_until_exit(20), stop::program_ended);
    EXPECT_EQ(read_file("R.TXT"), one_handler_rows);
    expect_no_stray_writes(m);
}

// The request line itself, while a program spins with every register set:
// the program sees no change, and the previous handler's end-of-interrupts
// leave both controllers idle.
TEST_F(irqtone_bench, irq11_leaves_the_interrupted_program_unchanged) {
    pc &m = boot(report_programs, true);
    const uint16_t psp = install_copy(m);
    const program_bench::spinner spin = start_regspin(m);
    const bench::registers before = m.regs();
    m.irq_at(m.clock() + 1000, 11);
    ASSERT_EQ(m.run_ticks(100), stop::limit);
    ASSERT_EQ(tones_of(m).size(), 1u);
    EXPECT_NE(m.screen_text().find("HANDLER         ...RUNNiNG"), std::string::npos) << m.screen_text();
    ASSERT_TRUE(back_in_the_loop(m, spin));
    expect_registers(before, m.regs(), before.eax, before.ecx, before.edx, before.edi);
    EXPECT_EQ(m.pic().slave().isr(), 0);
    EXPECT_EQ(m.pic().master().isr(), 0);
    expect_private_stack_free(m, psp);
    expect_no_stray_writes(m);
}

// A vector of 0000:0000 at installation (dosbox leaves INT 73h so): no
// previous handler is called.  Handler ends a request of line 11 itself, and
// an INT 73h instruction, which no controller has in service, just returns.
TEST_F(irqtone_bench, with_no_previous_handler_it_ends_the_request_itself) {
    pc &m = boot(report_programs, true);
    m.set_vector(0x73, 0, 0);
    const uint16_t psp = install_copy(m);
    ASSERT_TRUE(m.start("RAISE73.COM > R.TXT"));
    ASSERT_EQ(m.run_until_exit(200), stop::program_ended);
    EXPECT_EQ(read_file("R.TXT"), one_handler_rows);

    const program_bench::spinner spin = start_regspin(m);
    const bench::registers before = m.regs();
    m.irq_at(m.clock() + 1000, 11);
    ASSERT_EQ(m.run_ticks(100), stop::limit);
    ASSERT_TRUE(back_in_the_loop(m, spin));
    expect_registers(before, m.regs(), before.eax, before.ecx, before.edx, before.edi);
    EXPECT_EQ(tones_of(m).size(), 2u);
    EXPECT_EQ(m.pic().slave().isr(), 0) << "line 11 ended";
    EXPECT_EQ(m.pic().master().isr(), 0) << "the cascade input ended";
    // The next request is served as well.
    m.irq_at(m.clock() + 1000, 11);
    ASSERT_EQ(m.run_ticks(100), stop::limit);
    EXPECT_EQ(tones_of(m).size(), 3u);
    expect_private_stack_free(m, psp);
    expect_no_stray_writes(m);
}

// Two copies: the newer one runs first, then the older one, then the
// handler that the older one found.
TEST_F(irqtone_bench, two_copies_chain_newest_first) {
    pc &m = boot(report_programs);
    const uint16_t older = install_copy(m);
    const uint16_t newer = install_copy(m);
    ASSERT_NE(older, newer);
    EXPECT_EQ(m.cpu().read32(bench::linear(newer, sym16(irqtone, "Int73"))), far(older, handler_offset()));
    ASSERT_TRUE(m.start("RAISE73.COM > R.TXT"));
    ASSERT_EQ(m.run_until_address(newer, handler_offset(), 10), stop::address);
    ASSERT_EQ(m.run_until_address(older, handler_offset(), 200), stop::address);
    EXPECT_EQ(tones_of(m).size(), 1u) << "the newer copy's tone is over";
    const uint32_t previous = rom_default_73(m);
    ASSERT_EQ(m.run_until_address(uint16_t(previous >> 16), uint16_t(previous), 200), stop::address);
    const auto t = tones_of(m);
    ASSERT_EQ(t.size(), 2u);
    for (const auto &x : t) EXPECT_NEAR(x.ms(), 5000, 2);
    ASSERT_EQ(m.run_until_exit(20), stop::program_ended);
    EXPECT_EQ(read_file("R.TXT"),
              "\r\n"
              "HANDLER         ...RUNNiNG\r\n"
              "                ...DONE\r\n"
              "\r\n"
              "HANDLER         ...RUNNiNG\r\n"
              "                ...DONE\r\n"
              "cursor 1,7\r\nback\r\n");
}

// The request comes while the foreground program waits for a key inside
// DOS with its output redirected: Handler makes no DOS call, its texts go
// to the screen only, and the key read then completes as if nothing came.
TEST_F(irqtone_bench, inside_dos_with_output_redirected) {
    pc &m = boot(report_programs, [](bench::pc_config &c) { c.guard = c.trace = true; });
    const uint16_t psp = install_copy(m);
    ASSERT_TRUE(m.start("WAITKEY.COM > W.TXT"));
    ASSERT_EQ(m.run_until_key_wait(10), stop::key_wait);
    ASSERT_EQ(m.dos().indos(), 1);
    m.irq_at(m.clock() + 1000, 11);
    ASSERT_EQ(m.run_until_address(psp, handler_offset(), 10), stop::address);
    const size_t trace_at_entry = m.trace().size();
    const uint32_t previous = rom_default_73(m);
    ASSERT_EQ(m.run_until_address(uint16_t(previous >> 16), uint16_t(previous), 200), stop::address);
    EXPECT_EQ(dos_calls_since(m, trace_at_entry), 0u);
    EXPECT_EQ(m.dos().indos(), 1);
    EXPECT_NE(m.screen_text().find("HANDLER         ...RUNNiNG\n                ...DONE"), std::string::npos)
        << m.screen_text();
    m.type({"x"});
    ASSERT_EQ(m.run_until_exit(20), stop::program_ended);
    EXPECT_EQ(read_file("W.TXT"), "waiting\r\ngot x\r\n");
    EXPECT_EQ(m.dos().exits().back().code, 0);
    expect_private_stack_free(m, psp);
    expect_no_stray_writes(m);
}

// An INT 73h raised from a timer tick while Handler sounds its tone (it
// holds the private stack with interrupts enabled) reaches the previous
// handler at once with every register as it was raised; the running
// activation goes on undisturbed and only one set of texts appears.
TEST_F(irqtone_bench, a_nested_int73_passes_straight_on) {
    pc &m = boot(report_programs, true);
    uint16_t tick73 = 0;
    output_of(m, "TICK73.COM", exit_type::resident, &tick73);
    const uint16_t psp = install_copy(m);
    ASSERT_TRUE(m.start("RAISE73.COM > R.TXT"));
    ASSERT_EQ(m.run_until_address(psp, handler_offset(), 10), stop::address);
    ASSERT_EQ(m.run_ticks(3), stop::limit);
    ASSERT_EQ(tones_of(m).size(), 1u);
    ASSERT_TRUE(busy(m, psp));

    const uint32_t armed = bench::linear(tick73, sym16("TICK73.COM", "tick73_armed"));
    m.cpu().write8(armed, 1);
    ASSERT_EQ(m.run_until_address(tick73, sym16("TICK73.COM", "tick73_raise"), 3), stop::address);
    const bench::registers raised = m.regs();
    const uint32_t previous = rom_default_73(m);
    ASSERT_EQ(m.run_until_address(uint16_t(previous >> 16), uint16_t(previous), 3), stop::address);
    bench::registers expected = raised;
    expected.esp = raised.esp - 6;
    expect_registers(expected, m.regs(), raised.eax, raised.ecx, raised.edx, raised.edi);
    EXPECT_TRUE(busy(m, psp)) << "the running activation still holds the stack";
    EXPECT_EQ(m.speaker().back().on, true) << "its tone sounds on";

    ASSERT_EQ(m.run_until_exit(200), stop::program_ended);
    EXPECT_EQ(m.cpu().read8(armed), 2);
    const auto t = tones_of(m);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0].ms(), 5000, 2);
    EXPECT_EQ(read_file("R.TXT"), one_handler_rows);
    expect_private_stack_free(m, psp);
    expect_no_stray_writes(m);
}

}  // namespace
}  // namespace report_tests
