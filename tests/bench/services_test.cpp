// BIOS and DOS services, one call each: a two-instruction guest (INT n, then
// a jump to itself) runs with the registers of the case, and the registers
// it stops with are checked.
#include "bench/bench_test.h"

#include <functional>

#include "bench/bios_data.h"

namespace bench {
namespace {

constexpr uint16_t carry = flag_carry, zero = flag_zero;

struct service_case {
    const char *name;
    uint8_t vector;
    uint16_t ax, bx = 0, cx = 0, dx = 0;
    std::function<void(pc &, registers &)> prepare = nullptr;  // may change the input registers
    std::function<void(pc &, const registers &)> check;
};

class services : public bench_test {
protected:
    // Runs INT vector; JMP $ as a program: started from the prompt the
    // first time, then again from its first instruction.
    registers call(const service_case &c) {
        pc &m = *pc_;
        if (m.at_prompt()) {
            write_file("SNIPPET.COM", std::string{'\xCD', char(c.vector), '\xEB', '\xFE'});
            EXPECT_TRUE(m.start("SNIPPET.COM"));
        }
        registers r = m.regs();
        m.cpu().write8(linear(r.cs, 0x101), c.vector);
        m.cpu().flush_code(linear(r.cs, 0x100), 2);
        r.ip = 0x100;
        r.eax = c.ax, r.ebx = c.bx, r.ecx = c.cx, r.edx = c.dx;
        if (c.prepare) c.prepare(m, r);
        m.set_regs(r);
        EXPECT_EQ(m.run_until_address(r.cs, 0x102, 5), stop::address) << c.name;
        return m.regs();
    }
};

const service_case cases[] = {
    {"dos_version_5", 0x21, 0x3000, 0, 0, 0, nullptr,
     [](pc &, const registers &r) { EXPECT_EQ(r.ax(), 0x0005); }},
    {"date_of_the_configured_day_friday", 0x21, 0x2A00, 0, 0, 0, nullptr,
     [](pc &, const registers &r) {
         EXPECT_EQ(r.cx(), 2024);
         EXPECT_EQ(r.dx(), 0x030F);
         EXPECT_EQ(r.al(), 5);
     }},
    {"set_date_then_get_it", 0x21, 0x2B00, 0, 2000, 0x021D, nullptr,
     [](pc &m, const registers &r) {
         EXPECT_EQ(r.al(), 0x00);
         EXPECT_EQ(m.dos().date().day, 29);
         EXPECT_EQ(m.dos().date().month, 2);
     }},
    {"set_date_refuses_february_30", 0x21, 0x2B00, 0, 2001, 0x021E, nullptr,
     [](pc &m, const registers &r) {
         EXPECT_EQ(r.al(), 0xFF);
         EXPECT_EQ(m.dos().date().year, 2024) << "unchanged";
     }},
    {"time_from_the_tick_count", 0x21, 0x2C00, 0, 0, 0, nullptr,
     [](pc &, const registers &r) {
         EXPECT_EQ(r.cx(), 0x0A00);   // 10:00
         EXPECT_EQ(r.dx() >> 8, 0);   // second 0
     }},
    {"set_vector_then_the_slot_holds_it", 0x21, 0x2560, 0, 0, 0x1234,
     [](pc &, registers &r) { r.ds = 0xABCD; },
     [](pc &m, const registers &) { EXPECT_EQ(m.vector(0x60), 0xABCD1234u); }},
    {"get_vector", 0x21, 0x3561, 0, 0, 0, [](pc &m, registers &) { m.set_vector(0x61, 0x1111, 0x2222); },
     [](pc &, const registers &r) {
         EXPECT_EQ(r.es, 0x1111);
         EXPECT_EQ(r.bx(), 0x2222);
     }},
    {"allocate_too_much_gives_the_largest_block", 0x21, 0x4800, 0xFFFF, 0, 0, nullptr,
     [](pc &m, const registers &r) {
         EXPECT_TRUE(r.eflags & carry);
         EXPECT_EQ(r.ax(), 8);
         EXPECT_EQ(r.bx(), m.dos().memory().largest_free());
         EXPECT_EQ(r.bx(), 0) << "a .COM program holds all free memory";
     }},
    {"current_psp_51h", 0x21, 0x5100, 0, 0, 0, nullptr,
     [](pc &m, const registers &r) { EXPECT_EQ(r.bx(), m.dos().current_psp()); }},
    {"current_psp_62h", 0x21, 0x6200, 0, 0, 0, nullptr,
     [](pc &m, const registers &r) { EXPECT_EQ(r.bx(), m.dos().current_psp()); }},
    {"indos_flag_address", 0x21, 0x3400, 0, 0, 0, nullptr,
     [](pc &m, const registers &r) {
         EXPECT_EQ(linear(r.es, r.bx()), linear(dos::data_segment, dos::indos_offset));
         EXPECT_EQ(m.dos().indos(), 0) << "back to 0 once the call returned";
     }},
    {"ioctl_console_is_a_device", 0x21, 0x4400, 1, 0, 0, nullptr,
     [](pc &, const registers &r) {
         EXPECT_FALSE(r.eflags & carry);
         EXPECT_TRUE(r.dx() & 0x80);
     }},
    {"ioctl_bad_handle", 0x21, 0x4400, 9, 0, 0, nullptr,
     [](pc &, const registers &r) {
         EXPECT_TRUE(r.eflags & carry);
         EXPECT_EQ(r.ax(), 6);
     }},
    {"open_missing_file", 0x21, 0x3D00, 0, 0, 0x0110,
     [](pc &m, registers &r) { m.cpu().write(linear(r.ds, 0x110), "NOFILE.TXT", 11); },
     [](pc &, const registers &r) {
         EXPECT_TRUE(r.eflags & carry);
         EXPECT_EQ(r.ax(), 2);
     }},
    {"write_to_stdout", 0x21, 0x4000, 1, 3, 0x0110,
     [](pc &m, registers &r) { m.cpu().write(linear(r.ds, 0x110), "a\tb", 3); },
     [](pc &m, const registers &r) {
         EXPECT_EQ(r.ax(), 3);
         EXPECT_EQ(m.transcript(), "a\tb");
         EXPECT_EQ(m.screen().cursor_column(), 9) << "the console expands TAB to column 8";
     }},
    {"string_output_09h", 0x21, 0x0900, 0, 0, 0x0110,
     [](pc &m, registers &r) { m.cpu().write(linear(r.ds, 0x110), "hi$x", 4); },
     [](pc &m, const registers &) { EXPECT_EQ(m.transcript(), "hi"); }},
    {"direct_console_input_06h_with_no_key", 0x21, 0x0600, 0, 0, 0x00FF, nullptr,
     [](pc &, const registers &r) { EXPECT_TRUE(r.eflags & zero); }},
    {"bios_memory_size", 0x12, 0, 0, 0, 0, nullptr,
     [](pc &, const registers &r) { EXPECT_EQ(r.ax(), 640); }},
    {"bios_set_then_get_cursor", 0x10, 0x0300, 0, 0, 0,
     [](pc &m, registers &) { m.screen().set_cursor(17, 4); },
     [](pc &, const registers &r) { EXPECT_EQ(r.dx(), 0x0411); }},
    {"bios_teletype", 0x10, 0x0E41, 0, 0, 0, [](pc &m, registers &) { m.screen().set_cursor(0, 3); },
     [](pc &m, const registers &) {
         EXPECT_EQ(m.screen().char_at(0, 3), 'A');
         EXPECT_EQ(m.screen().cursor_column(), 1);
     }},
    {"bios_scroll_up_blanks_with_attribute", 0x10, 0x0600, 0x1E00, 0x0000, 0x184F, nullptr,
     [](pc &m, const registers &) {
         EXPECT_EQ(m.screen().attribute_at(40, 12), 0x1E);
         EXPECT_EQ(m.screen().char_at(40, 12), ' ');
     }},
    {"bios_video_mode", 0x10, 0x0F00, 0, 0, 0, nullptr,
     [](pc &, const registers &r) { EXPECT_EQ(r.ax(), 0x5003); }},
    {"bios_tick_count", 0x1A, 0x0000, 0, 0, 0, nullptr,
     [](pc &m, const registers &r) {
         EXPECT_EQ(uint32_t(r.cx()) << 16 | r.dx(), m.cpu().read32(bda::tick_count));
         EXPECT_EQ(uint32_t(r.cx()) << 16 | r.dx(), ticks_of_clock({10, 0, 0}) + m.ticks());
     }},
    {"bios_key_check_with_none", 0x16, 0x0100, 0, 0, 0, nullptr,
     [](pc &, const registers &r) { EXPECT_TRUE(r.eflags & zero); }},
    {"bios_key_check_sees_a_buffered_key", 0x16, 0x0100, 0, 0, 0,
     [](pc &m, registers &) { m.bios().put_key(0x1E61); },
     [](pc &, const registers &r) {
         EXPECT_FALSE(r.eflags & zero);
         EXPECT_EQ(r.ax(), 0x1E61);
     }},
};

TEST_F(services, table_of_bios_and_dos_calls) {
    for (const service_case &c : cases) {
        SCOPED_TRACE(c.name);
        pc &m = boot();
        const registers out = call(c);
        c.check(m, out);
        EXPECT_TRUE(m.failures().empty());
    }
}

TEST_F(services, memory_functions_allocate_resize_and_free) {
    pc &m = boot();
    // A .COM owns all memory: shrink the program first, as the kit's start-up does.
    service_case shrink{"shrink", 0x21, 0x4A00, 0x1000, 0, 0, [](pc &, registers &r) { r.es = r.ds; }, nullptr};
    registers r = call(shrink);
    EXPECT_FALSE(r.eflags & carry);
    const uint16_t free_before = m.dos().memory().largest_free();
    EXPECT_EQ(free_before, dos::memory_top - m.dos().current_psp() - 0x1000 - 1);

    auto again = [&](uint16_t ax, uint16_t bx, uint16_t es) {
        return call({"memory", 0x21, ax, bx, 0, 0, [es](pc &, registers &r) { r.es = es; }, nullptr});
    };
    const registers block = again(0x4800, 0x100, 0);
    ASSERT_FALSE(block.eflags & carry);
    const auto chain = m.dos().memory().chain();
    const auto it = std::find_if(chain.begin(), chain.end(), [&](const mcb_info &b) { return b.segment == block.ax(); });
    ASSERT_NE(it, chain.end());
    EXPECT_EQ(it->owner, m.dos().current_psp());
    EXPECT_EQ(it->size, 0x100);
    EXPECT_EQ(m.dos().memory().largest_free(), free_before - 0x101);

    const registers grown_too_far = again(0x4A00, 0xFFFF, block.ax());
    EXPECT_TRUE(grown_too_far.eflags & carry);
    EXPECT_EQ(grown_too_far.bx(), free_before) << "the most the block can grow to";
    EXPECT_FALSE(again(0x4A00, 0x80, block.ax()).eflags & carry);
    EXPECT_FALSE(again(0x4900, 0, block.ax()).eflags & carry);
    EXPECT_EQ(m.dos().memory().largest_free(), free_before) << "freed blocks merge again";
    const registers bad = again(0x4900, 0, 0x1234);
    EXPECT_TRUE(bad.eflags & carry);
    EXPECT_EQ(bad.ax(), 9);
    std::string why;
    EXPECT_TRUE(m.dos().memory().chain_valid(why)) << why;
}

TEST_F(services, the_date_moves_on_when_the_tick_count_passes_midnight) {
    pc &m = boot([](pc_config &c) {
        c.date = {1999, 12, 31};
        c.time = {23, 59, 59};
    });
    ASSERT_EQ(m.run_ticks(40), stop::limit);  // two seconds at the prompt
    const registers date = call({"date", 0x21, 0x2A00, 0, 0, 0, nullptr, nullptr});
    EXPECT_EQ(date.cx(), 2000);
    EXPECT_EQ(date.dx(), 0x0101);
    const registers time = call({"time", 0x21, 0x2C00, 0, 0, 0, nullptr, nullptr});
    EXPECT_EQ(time.cx(), 0x0000) << "00:00";
    EXPECT_EQ(time.dx() >> 8, 1) << "second 1";
}

TEST_F(services, unknown_functions_fail_with_a_clear_message) {
    const struct { uint8_t vector; uint16_t ax; const char *expected; } unknown[] = {
        {0x21, 0x9912, "INT 21h function not provided by the bench DOS: AH=99h AL=12h, called from "},
        {0x10, 0x1A00, "INT 10h function AH=1Ah"},
        {0x16, 0x0500, "INT 16h function AH=05h"},
        {0x1A, 0x0300, "INT 1Ah function AH=03h"},
    };
    for (const auto &u : unknown) {
        pc &m = boot();
        write_file("SNIPPET.COM", std::string{'\xCD', char(u.vector), '\xEB', '\xFE'});
        ASSERT_TRUE(m.start("SNIPPET.COM"));
        registers r = m.regs();
        r.eax = u.ax;
        m.set_regs(r);
        EXPECT_EQ(m.run_until_address(r.cs, 0x102, 5), stop::failure);
        ASSERT_EQ(m.failures().size(), 1u);
        EXPECT_NE(m.failures()[0].find(u.expected), std::string::npos) << m.failures()[0];
        if (u.vector == 0x21) {
            char where[16];
            std::snprintf(where, sizeof where, "%04X:0102", r.cs);
            EXPECT_NE(m.failures()[0].find(where), std::string::npos) << m.failures()[0];
        }
        pc_.reset();  // the failure is what this test expects
    }
}

}  // namespace
}  // namespace bench
