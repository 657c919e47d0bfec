// BIOS and DOS services, one call each: a two-instruction guest (INT n, then
// a jump to itself) runs with the registers of the case, and the registers
// it stops with are checked.
#include "tests/support/program_bench.h"

#include <functional>

#include "bench/bios_data.h"

namespace bench {
namespace {

// Masks for the returned EFLAGS: carry marks a failed call, and zero means that no key was
// waiting.
constexpr uint16_t carry = flag_carry, zero = flag_zero;

// One call: the interrupt number, the four general registers it goes in with, and two optional
// hooks around it. Registers without a field here, such as DS, ES and the flags, are set through
// prepare.
struct service_case {
    const char *name;
    uint8_t vector;
    uint16_t ax, bx = 0, cx = 0, dx = 0;
    // Runs once AX to DX are loaded but before the registers go to the CPU, so its changes win
    // over the fields above.
    std::function<void(pc &, registers &)> prepare = nullptr;  // may change the input registers
    // call() does not run this; the table test does. One-off calls therefore pass nullptr and look
    // at the returned registers themselves.
    std::function<void(pc &, const registers &)> check;
};

// A test must boot a machine before it uses call(), which works on the current pc_. Calls after
// the first run in the same loaded program, so its PSP, memory blocks and cursor carry over from
// one to the next.
class services : public test_support::program_bench {
protected:
    // Runs INT vector; JMP $ as a program: started from the prompt the
    // first time, then again from its first instruction.
    registers call(const service_case &c) {
        pc &m = *pc_;
        // True for the first call after a boot, and again once a program has ended. Otherwise the
        // snippet is still loaded, and starting it anew would lose the memory blocks that earlier
        // calls set up.
        if (m.at_prompt()) {
            write_file("SNIPPET.COM", std::string{'\xCD', char(c.vector), '\xEB', '\xFE'});
            EXPECT_TRUE(m.start("SNIPPET.COM"));
        }
        registers r = m.regs();
        // A .COM is loaded at offset 100h, so the INT opcode CDh is at 100h and its interrupt
        // number at 101h. Patching that byte lets one loaded program serve different vectors.
        m.cpu().write8(linear(r.cs, 0x101), c.vector);
        // The instruction was changed from outside the guest, so its two bytes are flushed before
        // they run again.
        m.cpu().flush_code(linear(r.cs, 0x100), 2);
        // The previous call stopped at 102h; go back to the INT. Stack and segment registers stay
        // as that call left them.
        r.ip = 0x100;
        // The fields have 16 bits, so these assignments also clear the upper halves of the 32-bit
        // registers.
        r.eax = c.ax, r.ebx = c.bx, r.ecx = c.cx, r.edx = c.dx;
        if (c.prepare) c.prepare(m, r);
        m.set_regs(r);
        // 102h is the JMP $ just after the two-byte INT, so stopping there shows the registers as
        // the service returned them. This is an EXPECT because gtest's ASSERT macros cannot be
        // used in a function that returns a value.
        EXPECT_EQ(m.run_until_address(r.cs, 0x102, 5), stop::address) << c.name;
        return m.regs();
    }
};

// Fields in order: name, vector, AX, BX, CX, DX, prepare, check. The table test boots afresh for
// each entry, so an entry may change the date, a vector or the screen without upsetting the next.
const service_case cases[] = {
    {"dos_version_5", 0x21, 0x3000, 0, 0, 0, nullptr,
     [](pc &, const registers &r) { EXPECT_EQ(r.ax(), 0x0005); }},
    {"date_of_the_configured_day_friday", 0x21, 0x2A00, 0, 0, 0, nullptr,
     [](pc &, const registers &r) {
         EXPECT_EQ(r.cx(), 2024);
         // Month in DH and day in DL, in plain binary: 03h and 0Fh are March 15. The real-time
         // clock further down gives the same day in BCD, as 0315h.
         EXPECT_EQ(r.dx(), 0x030F);
         // Weekdays count from Sunday as 0, so Friday is 5.
         EXPECT_EQ(r.al(), 5);
     }},
    {"set_date_then_get_it", 0x21, 0x2B00, 0, 2000, 0x021D, nullptr,
     [](pc &m, const registers &r) {
         // DX was 021Dh, February 29, which exists in 2000 because a century year divisible by 400
         // is a leap year. AL is 0 for an accepted date and FFh for a refused one.
         EXPECT_EQ(r.al(), 0x00);
         EXPECT_EQ(m.dos().date().day, 29);
         EXPECT_EQ(m.dos().date().month, 2);
     }},
    {"set_date_refuses_february_30", 0x21, 0x2B00, 0, 2001, 0x021E, nullptr,
     [](pc &m, const registers &r) {
         // 021Eh is February 30. The whole date must be refused, so the year is checked below to
         // see that no part of it was stored.
         EXPECT_EQ(r.al(), 0xFF);
         EXPECT_EQ(m.dos().date().year, 2024) << "unchanged";
     }},
    {"time_from_the_tick_count", 0x21, 0x2C00, 0, 0, 0, nullptr,
     [](pc &, const registers &r) {
         EXPECT_EQ(r.cx(), 0x0A00);   // 10:00
         // DH is the second; DL, the hundredths, is not checked.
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
         // Error 8 is insufficient memory; BX then carries the size of the largest free block in
         // paragraphs.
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
         // Compared as linear addresses, since different segment:offset pairs can name the same
         // byte.
         EXPECT_EQ(linear(r.es, r.bx()), linear(dos::data_segment, dos::indos_offset));
         EXPECT_EQ(m.dos().indos(), 0) << "back to 0 once the call returned";
     }},
    {"ioctl_console_is_a_device", 0x21, 0x4400, 1, 0, 0, nullptr,
     [](pc &, const registers &r) {
         EXPECT_FALSE(r.eflags & carry);
         // Bit 7 of the device word tells a character device from a file; handle 1 is standard
         // output.
         EXPECT_TRUE(r.dx() & 0x80);
     }},
    {"ioctl_bad_handle", 0x21, 0x4400, 9, 0, 0, nullptr,
     [](pc &, const registers &r) {
         EXPECT_TRUE(r.eflags & carry);
         // Error 6 is an invalid handle; the program has no handle 9 open.
         EXPECT_EQ(r.ax(), 6);
     }},
    {"open_missing_file", 0x21, 0x3D00, 0, 0, 0x0110,
     [](pc &m, registers &r) { m.cpu().write(linear(r.ds, 0x110), "NOFILE.TXT", 11); },
     [](pc &, const registers &r) {
         EXPECT_TRUE(r.eflags & carry);
         // Error 2 is file not found. The name was put at offset 110h, clear of the four code
         // bytes at 100h, and its 11 bytes include the terminating zero.
         EXPECT_EQ(r.ax(), 2);
     }},
    {"write_to_stdout", 0x21, 0x4000, 1, 3, 0x0110,
     [](pc &m, registers &r) { m.cpu().write(linear(r.ds, 0x110), "a\tb", 3); },
     [](pc &m, const registers &r) {
         EXPECT_EQ(r.ax(), 3);
         EXPECT_EQ(m.transcript(), "a\tb");
         // From column 0, 'a' moves the cursor to 1, the TAB to 8 and 'b' to 9, while the
         // transcript above keeps the TAB as one character.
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
         // The character comes from AL, 41h. The cursor was put at column 0 of row 3, and char_at
         // takes the column first too.
         EXPECT_EQ(m.screen().char_at(0, 3), 'A');
         EXPECT_EQ(m.screen().cursor_column(), 1);
     }},
    {"bios_scroll_up_blanks_with_attribute", 0x10, 0x0600, 0x1E00, 0x0000, 0x184F, nullptr,
     [](pc &m, const registers &) {
         // AL = 0 blanks the whole window, here from row 0, column 0 (CX) to row 24, column 79 (DX
         // = 184Fh). BH = 1Eh is the attribute for the blanks, and the cell checked lies in the
         // middle.
         EXPECT_EQ(m.screen().attribute_at(40, 12), 0x1E);
         EXPECT_EQ(m.screen().char_at(40, 12), ' ');
     }},
    {"bios_video_mode", 0x10, 0x0F00, 0, 0, 0, nullptr,
     [](pc &, const registers &r) { EXPECT_EQ(r.ax(), 0x5003); }},
    // The real-time clock in BCD; the carry is set before the call, and the
    // clock clears it.
    {"bios_rtc_time", 0x1A, 0x0200, 0, 0xFFFF, 0xFFFF, [](pc &, registers &r) { r.eflags |= carry; },
     [](pc &, const registers &r) {
         EXPECT_FALSE(r.eflags & carry);
         // CX and DX went in as FFFFh, so these values must have been written by the call.
         EXPECT_EQ(r.cx(), 0x1000) << "10:00";
         EXPECT_EQ(r.dx(), 0x0000) << "second 0, no daylight saving";
     }},
    {"bios_rtc_date", 0x1A, 0x0400, 0, 0, 0, [](pc &, registers &r) { r.eflags |= carry; },
     [](pc &, const registers &r) {
         EXPECT_FALSE(r.eflags & carry);
         EXPECT_EQ(r.cx(), 0x2024) << "century 20, year 24";
         EXPECT_EQ(r.dx(), 0x0315) << "March 15";
     }},
    {"bios_tick_count", 0x1A, 0x0000, 0, 0, 0, nullptr,
     [](pc &m, const registers &r) {
         EXPECT_EQ(uint32_t(r.cx()) << 16 | r.dx(), m.cpu().read32(bda::tick_count));
         // The count runs from midnight, so it is the ticks of the 10:00 start plus those that
         // have come since the boot. CX holds the high word.
         EXPECT_EQ(uint32_t(r.cx()) << 16 | r.dx(), ticks_of_clock({10, 0, 0}) + m.ticks());
     }},
    {"bios_key_check_with_none", 0x16, 0x0100, 0, 0, 0, nullptr,
     [](pc &, const registers &r) { EXPECT_TRUE(r.eflags & zero); }},
    {"bios_key_check_sees_a_buffered_key", 0x16, 0x0100, 0, 0, 0,
     [](pc &m, registers &) { m.bios().put_key(0x1E61); },
     [](pc &, const registers &r) {
         EXPECT_FALSE(r.eflags & zero);
         // The check returns the key word as it was buffered: scan code 1Eh in AH, character 61h
         // ('a') in AL.
         EXPECT_EQ(r.ax(), 0x1E61);
     }},
};

TEST_F(services, table_of_bios_and_dos_calls) {
    for (const service_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before call(), which uses the machine booted last.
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
    // The block to resize is named by ES, and a .COM starts with DS at its PSP, which is where its
    // block begins. 1000h paragraphs are 64 KB.
    registers r = call(shrink);
    EXPECT_FALSE(r.eflags & carry);
    const uint16_t free_before = m.dos().memory().largest_free();
    // The program now fills 1000h paragraphs from the PSP on. One more goes to the header of the
    // free block, which then reaches to the top of memory.
    EXPECT_EQ(free_before, dos::memory_top - m.dos().current_psp() - 0x1000 - 1);

    // Runs a further memory function in the same program. ES names the block for 49h and 4Ah; 48h
    // takes no block, so it is given 0.
    auto again = [&](uint16_t ax, uint16_t bx, uint16_t es) {
        return call({"memory", 0x21, ax, bx, 0, 0, [es](pc &, registers &r) { r.es = es; }, nullptr});
    };
    const registers block = again(0x4800, 0x100, 0);
    ASSERT_FALSE(block.eflags & carry);
    const auto chain = m.dos().memory().chain();
    // The segment returned by 48h must be the start of a block in the chain, the paragraph after
    // its header.
    const auto it = std::find_if(chain.begin(), chain.end(), [&](const mcb_info &b) { return b.segment == block.ax(); });
    ASSERT_NE(it, chain.end());
    EXPECT_EQ(it->owner, m.dos().current_psp());
    EXPECT_EQ(it->size, 0x100);
    // 100h paragraphs for the block and one for its header.
    EXPECT_EQ(m.dos().memory().largest_free(), free_before - 0x101);

    const registers grown_too_far = again(0x4A00, 0xFFFF, block.ax());
    EXPECT_TRUE(grown_too_far.eflags & carry);
    // The block's own 100h, the free block's header that growing would swallow, and the
    // free_before - 101h behind it add up to free_before.
    EXPECT_EQ(grown_too_far.bx(), free_before) << "the most the block can grow to";
    EXPECT_FALSE(again(0x4A00, 0x80, block.ax()).eflags & carry);
    EXPECT_FALSE(again(0x4900, 0, block.ax()).eflags & carry);
    // Shrinking to 80h left a free piece behind the block. Unless it and the freed block join the
    // rest, the largest block stays smaller than before.
    EXPECT_EQ(m.dos().memory().largest_free(), free_before) << "freed blocks merge again";
    const registers bad = again(0x4900, 0, 0x1234);
    EXPECT_TRUE(bad.eflags & carry);
    // Error 9 is an invalid block address: no block starts at 1234h.
    EXPECT_EQ(bad.ax(), 9);
    std::string why;
    EXPECT_TRUE(m.dos().memory().chain_valid(why)) << why;
}

// Function 48h takes the first free block that fits, not the best one; a
// failure gives error 8 and the largest block.  A program's blocks are given
// back when it ends, and kept when it stays resident.
TEST_F(services, allocation_is_first_fit_and_a_program_s_blocks_go_with_it) {
    // The same allocations are made twice, ended once by 4Ch (terminate) and once by 31h (stay
    // resident), because the two differ in who owns the blocks afterwards.
    for (const uint16_t ending : {0x4C00, 0x3100}) {
        SCOPED_TRACE(ending == 0x4C00 ? "4Ch" : "31h");
        pc &m = boot();
        auto dos_call = [&](uint16_t ax, uint16_t bx, uint16_t es = 0, uint16_t dx = 0) {
            return call({"memory", 0x21, ax, bx, 0, dx, [es](pc &, registers &r) { r.es = es; }, nullptr});
        };
        const registers shrunk =
            call({"shrink", 0x21, 0x4A00, 0x1000, 0, 0, [](pc &, registers &r) { r.es = r.ds; }, nullptr});
        ASSERT_FALSE(shrunk.eflags & carry);
        // Taken while the program runs; it is needed after the end to look for blocks that still
        // carry this owner.
        const uint16_t psp = m.dos().current_psp();
        const uint16_t sizes[4] = {0x200, 0x100, 0x80, 0x100};
        uint16_t seg[4];
        for (int i = 0; i < 4; ++i) {
            const registers r = dos_call(0x4800, sizes[i]);
            ASSERT_FALSE(r.eflags & carry);
            seg[i] = r.ax();
            // The extra 1 is the header between two blocks: with 200h paragraphs in the first, the
            // second starts 201h above it.
            if (i > 0) EXPECT_EQ(seg[i], seg[i - 1] + sizes[i - 1] + 1) << "one after the other";
        }
        // Blocks 1 and 3 stay allocated, which keeps the two holes from merging with each other or
        // with the rest of memory.
        ASSERT_FALSE(dos_call(0x4900, 0, seg[0]).eflags & carry);
        ASSERT_FALSE(dos_call(0x4900, 0, seg[2]).eflags & carry);
        // Holes: 200h paragraphs at seg[0], 80h at seg[2], and the rest of memory.
        const registers small = dos_call(0x4800, 0x80);
        EXPECT_EQ(small.ax(), seg[0]) << "the first hole that fits, not the one that fits best";
        const registers large = dos_call(0x4800, 0x180);
        const uint16_t rest = uint16_t(seg[3] + sizes[3] + 1);
        // Taking 80h out of the 200h hole also costs one paragraph for a new header: 200h - 80h -
        // 1 = 17Fh, one too few for 180h.
        EXPECT_EQ(large.ax(), rest) << "17Fh are left in the first hole, 80h in the second";
        const registers too_big = dos_call(0x4800, 0xFFFF);
        EXPECT_TRUE(too_big.eflags & carry);
        EXPECT_EQ(too_big.ax(), 8);
        EXPECT_EQ(too_big.bx(), m.dos().memory().largest_free());
        // The large block ends at rest + 180h, and one paragraph there is the header of what
        // remains free.
        EXPECT_EQ(too_big.bx(), dos::memory_top - (rest + 0x180) - 1) << "the rest above the large block";
        for (const mcb_info &b : m.dos().memory().chain())
            if (b.segment == seg[0] || b.segment == seg[1] || b.segment == rest) EXPECT_EQ(b.owner, psp);

        registers end = m.regs();
        // The last call was an INT 21h, so the instruction at 100h already fits. call() cannot be
        // used here: it expects to arrive at 102h, and a program that ends never does.
        end.ip = 0x100;
        end.eax = ending;
        end.edx = 0x20;  // 31h keeps 20h paragraphs
        m.set_regs(end);
        ASSERT_EQ(m.run_until_exit(5), stop::program_ended);
        ASSERT_TRUE(m.at_prompt());
        size_t owned = 0;
        for (const mcb_info &b : m.dos().memory().chain()) owned += b.owner == psp;
        // The four are the small block in the first hole, the two of the first round that were not
        // freed, and the large one.
        EXPECT_EQ(owned, ending == 0x4C00 ? 0u : 6u) << "the PSP's block, its environment and the four of 48h";
        std::string why;
        EXPECT_TRUE(m.dos().memory().chain_valid(why)) << why;
    }
}

TEST_F(services, the_date_moves_on_when_the_tick_count_passes_midnight) {
    pc &m = boot([](pc_config &c) {
        c.date = {1999, 12, 31};
        c.time = {23, 59, 59};
    });
    // Ticks come about 18.2 times a second, so 40 are some 2.2 seconds: from 23:59:59 to just past
    // 00:00:01.
    ASSERT_EQ(m.run_ticks(40), stop::limit);  // two seconds at the prompt
    // The real-time clock has its own date: the new one, before DOS looks.
    const registers rtc = call({"rtc date", 0x1A, 0x0400, 0, 0, 0, nullptr, nullptr});
    // BCD: century 20h, year 00h. DOS gives the same year below in plain binary.
    EXPECT_EQ(rtc.cx(), 0x2000);
    EXPECT_EQ(rtc.dx(), 0x0101);
    const registers date = call({"date", 0x21, 0x2A00, 0, 0, 0, nullptr, nullptr});
    EXPECT_EQ(date.cx(), 2000);
    EXPECT_EQ(date.dx(), 0x0101);
    const registers time = call({"time", 0x21, 0x2C00, 0, 0, 0, nullptr, nullptr});
    EXPECT_EQ(time.cx(), 0x0000) << "00:00";
    EXPECT_EQ(time.dx() >> 8, 1) << "second 1";
}

// A handler that reads the real-time clock must cope with a clock that does
// not answer: the carry comes back set; the tick count still works.
TEST_F(services, a_failing_real_time_clock_sets_the_carry) {
    pc &m = boot([](pc_config &c) { c.rtc_fails = true; });
    for (uint16_t ax : {0x0200, 0x0400}) {
        // Recognisable values in CX and DX show whether a failed read touches them.
        const registers r = call({"rtc", 0x1A, ax, 0, 0x1234, 0x5678, nullptr, nullptr});
        EXPECT_TRUE(r.eflags & carry) << std::hex << ax;
        EXPECT_EQ(r.cx(), 0x1234) << "left as it was";
        EXPECT_EQ(r.dx(), 0x5678);
    }
    // Carry is set going in, so finding it clear afterwards proves that the call cleared it.
    const registers ticks = call({"ticks", 0x1A, 0x0000, 0, 0, 0, [](pc &, registers &r) { r.eflags |= carry; }, nullptr});
    EXPECT_FALSE(ticks.eflags & carry);
    EXPECT_EQ(uint32_t(ticks.cx()) << 16 | ticks.dx(), m.cpu().read32(bda::tick_count));
}

// Teletype output as a PC BIOS does it, one INT 10h 0Eh call per step from a
// cursor set with 02h and read back with 03h; a TAB is a glyph, not spaces.
TEST_F(services, teletype_moves_the_cursor_as_a_pc_bios_does) {
    const struct step {
        const char *what;
        uint8_t row, column;  // set with 02h
        uint8_t ch;
        uint8_t end_row, end_column;  // 03h afterwards
        uint8_t glyph_at_start;       // the cell at the start position afterwards
    } steps[] = {
        {"a letter", 3, 10, 'x', 3, 11, 'x'},
        {"TAB is a glyph", 3, 10, '\t', 3, 11, '\t'},
        {"BEL writes nothing", 3, 10, 7, 3, 10, ' '},
        {"BS steps back", 3, 10, '\b', 3, 9, ' '},
        {"BS stops at column 0", 3, 0, '\b', 3, 0, ' '},
        {"CR", 3, 10, '\r', 3, 0, ' '},
        {"LF keeps the column", 3, 10, '\n', 4, 10, ' '},
        {"wrap at the end of a line", 3, 79, 'w', 4, 0, 'w'},
        {"LF on the last line scrolls", 24, 5, '\n', 24, 5, ' '},
        {"wrap on the last line scrolls", 24, 79, 'z', 24, 0, ' '},
    };
    for (const step &st : steps) {
        SCOPED_TRACE(st.what);
        pc &m = boot();
        m.screen().put(0, 24, 'L', 0x07);  // a mark on the last line, to see the scroll
        // Row in DH, column in DL. The snippet is started by this call, and the two that follow
        // reuse it, so the cursor stays where each one left it.
        call({"set cursor", 0x10, 0x0200, 0, 0, uint16_t(st.row << 8 | st.column), nullptr, nullptr});
        call({"teletype", 0x10, uint16_t(0x0E00 | st.ch), 0, 0, 0, nullptr, nullptr});
        const registers where = call({"get cursor", 0x10, 0x0300, 0, 0, 0, nullptr, nullptr});
        EXPECT_EQ(where.dx(), uint16_t(st.end_row << 8 | st.end_column));
        // The screen scrolls when the cursor would leave row 24, by a line feed or by a character
        // written in column 79. The other steps leave the mark where it is.
        const bool scrolled = st.row == 24 && st.end_row == 24 && (st.ch == '\n' || st.column == 79);
        EXPECT_EQ(m.screen().char_at(0, 23), scrolled ? 'L' : ' ') << "the last line moved up";
        // The 'z' was written at column 79 of row 24 and moved up with its line, so it is looked
        // for one row higher than the start cell.
        if (st.ch == 'z') EXPECT_EQ(m.screen().char_at(79, 23), 'z');
        else EXPECT_EQ(m.screen().char_at(st.column, st.row), st.glyph_at_start);
        // The boot and the start of the snippet add nothing to these counts: each function was
        // called once, by the steps above.
        EXPECT_EQ(m.bios().video_calls(0x0E), 1u);
        EXPECT_EQ(m.bios().video_calls(0x02), 1u);
        EXPECT_EQ(m.bios().video_calls(0x03), 1u);
    }
}

// What reached the screen through the BIOS and what through DOS: DOS's
// console output writes the screen itself and makes no INT 10h call; a
// program's INT 21h calls are logged with the clock.
TEST_F(services, bios_screen_writes_and_dos_calls_are_counted_apart) {
    pc &m = boot({"HELLO.COM"});
    ASSERT_EQ(m.run_program("HELLO.COM", 10), stop::program_ended);
    EXPECT_NE(m.screen_text().find("hello"), std::string::npos);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int f = 0; f < 256; ++f) EXPECT_EQ(m.bios().video_calls(uint8_t(f)), 0u) << f;
    const auto &log = m.dos().calls();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().function, 0x4C);
    EXPECT_EQ(m.dos().calls_of(0x4C), 1u);
    EXPECT_GE(m.dos().calls_of(0x40), 1u);
    uint64_t previous = 0;
    for (const dos_call_record &c : log) {
        // Calls are logged in the order they were made, and two may share a clock value.
        EXPECT_GE(c.clock, previous);
        previous = c.clock;
        // The log holds the program's own calls and none under the shell's PSP.
        EXPECT_EQ(c.psp, m.dos().exits().back().psp);
    }
    EXPECT_EQ(m.dos().calls_between(0, m.clock() + 1), log.size());
    // The end of the range is exclusive: ending at the clock of the final 4Ch leaves just that
    // call out, while the + 1 above takes it in.
    EXPECT_EQ(m.dos().calls_between(0, log.back().clock), log.size() - 1);
    EXPECT_EQ(m.dos().calls_between(log.back().clock + 1, m.clock() + 1), 0u);

    // HELLO.COM has ended, so this starts the snippet from the prompt; its single INT 10h shows
    // that the counters do count.
    call({"teletype", 0x10, 0x0E41, 0, 0, 0, nullptr, nullptr});
    EXPECT_EQ(m.bios().video_calls(0x0E), 1u);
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
        // Set up by hand, since call() expects the INT to return. IP is already at the INT after
        // the start, so AX is enough.
        registers r = m.regs();
        r.eax = u.ax;
        m.set_regs(r);
        // The run must stop with a failure inside the service, before the guest gets to 102h.
        EXPECT_EQ(m.run_until_address(r.cs, 0x102, 5), stop::failure);
        ASSERT_EQ(m.failures().size(), 1u);
        EXPECT_NE(m.failures()[0].find(u.expected), std::string::npos) << m.failures()[0];
        if (u.vector == 0x21) {
            char where[16];
            // The caller is reported by its return address, 102h, which is just past the two-byte
            // INT at 100h.
            std::snprintf(where, sizeof where, "%04X:0102", r.cs);
            EXPECT_NE(m.failures()[0].find(where), std::string::npos) << m.failures()[0];
        }
        pc_.reset();  // the failure is what this test expects
    }
}

}  // namespace
}  // namespace bench
