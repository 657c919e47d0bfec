// regsnap on the bench: the report against the registers the bench saw at
// the snapshot, the vector writes, the date line and the tone, a Ctrl-C
// during the report, the handler entered again, and redirected output.
#include "report_bench.h"

namespace report_tests {
namespace {

const std::string regsnap = "REGSNAP.COM";
constexpr uint16_t tone_divisor = divisor_of(1600);
const std::string date_line = "15.03.2024\r\n";  // the bench's date

class regsnap_bench : public program_bench {
protected:
    // The report as it must read for the registers at the snapshot.
    static std::string report_of(uint16_t mem, const bench::registers &r) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "Free memory %u\r\nAX=%04X\tBX=%04X\tCX=%04X\tDX=%04X\r\nCS=%04X\tDS=%04X\tES=%04X\tSS=%04X\r\n"
                      "SI=%04X\tDI=%04X\tSP=%04X\tBP=%04X\r\nFLAGS=%04X\r\n",
                      unsigned(mem), r.ax(), r.bx(), r.cx(), r.dx(), r.cs, r.ds, r.es, r.ss, unsigned(uint16_t(r.esi)),
                      unsigned(uint16_t(r.edi)), r.sp(), unsigned(uint16_t(r.ebp)), unsigned(uint16_t(r.eflags)));
        return text;
    }

    // Starts regsnap and stops at its snapshot; the registers there and the
    // largest free block as the bench's DOS counts it.
    struct snapshot {
        uint16_t psp, mem;
        bench::registers r;
    };
    snapshot start_to_snapshot(pc &m, const std::string &command) {
        snapshot s{};
        EXPECT_TRUE(m.start(command));
        s.psp = m.dos().current_psp();
        EXPECT_EQ(m.run_until_address(s.psp, sym16(regsnap, "regsnap_snapshot"), 10), stop::address);
        s.r = m.regs();
        s.mem = m.dos().memory().largest_free();
        return s;
    }
};

// The five lines hold what the machine held at the snapshot, one TAB
// between entries; then exactly one date line, and then the tone.
TEST_F(regsnap_bench, report_then_one_date_line_then_a_1600_hz_tone_of_a_second) {
    pc &m = boot(report_programs, true);
    const snapshot s = start_to_snapshot(m, regsnap);
    EXPECT_EQ(s.r.cs, s.psp);
    EXPECT_EQ(s.r.ds, s.psp);
    EXPECT_EQ(s.r.ss, s.psp);
    EXPECT_TRUE(s.r.eflags & bench::flag_interrupt);
    EXPECT_GT(s.mem, 0x8000) << "the bench's arena is mostly free";
    const std::string report = report_of(s.mem, s.r);

    ASSERT_EQ(m.run_until_address(s.psp, sym16(regsnap, "_Z13sound_divisort"), 50), stop::address);
    EXPECT_EQ(m.transcript(), report + date_line) << "the date before the tone";
    ASSERT_EQ(m.run_until_exit(50), stop::program_ended);
    EXPECT_EQ(m.transcript(), report + date_line);
    const auto t = tones_of(m);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].divisor, tone_divisor);
    EXPECT_NEAR(t[0].ms(), 1000, 60) << "one second of the DOS time";
    EXPECT_FALSE(m.speaker().back().on);
    EXPECT_EQ(m.dos().exits().back().code, 0);
    expect_no_stray_writes(m);
}

// BP at the snapshot is main's own frame pointer: it lies in main's frame,
// from SP at the snapshot up to main's return address, and the word there is
// the frame pointer main was called with (the link of a frame); it is not
// the BP the program was started with.
TEST_F(regsnap_bench, bp_is_mains_own_frame_pointer) {
    pc &m = boot(report_programs, true);
    ASSERT_TRUE(m.start(regsnap));
    const uint16_t psp = m.dos().current_psp();
    const bench::registers started = m.regs();
    ASSERT_EQ(started.ip, 0x100) << "before the program's first instruction";
    ASSERT_EQ(m.run_until_address(psp, sym16(regsnap, "main"), 10), stop::address);
    const bench::registers called = m.regs();  // SP at main's return address
    ASSERT_EQ(m.run_until_address(psp, sym16(regsnap, "regsnap_snapshot"), 10), stop::address);
    const bench::registers r = m.regs();
    const uint16_t sp = r.sp(), bp = uint16_t(r.ebp);
    const uint16_t frame = uint16_t(called.sp() - sp);  // main's frame and the stub's return address into it
    EXPECT_GE(bp, sp);
    EXPECT_LT(uint16_t(bp - sp), frame) << "BP=" << std::hex << bp << " SP=" << sp << " frame " << frame;
    EXPECT_EQ(m.cpu().read16(bench::linear(r.ss, bp)), uint16_t(called.ebp)) << "the caller's frame pointer";
    EXPECT_NE(bp, uint16_t(started.ebp));
    ASSERT_EQ(m.run_until_exit(50), stop::program_ended);
    EXPECT_EQ(m.dos().exits().back().code, 0);
}

// The slot of INT 23h: two 16-bit writes with interrupts disabled, the
// segment word first, to install; one 32-bit write with interrupts disabled
// to restore, the old value, before the program ends.
TEST_F(regsnap_bench, the_vector_goes_in_as_two_words_and_back_as_one_32_bit_write) {
    pc &m = boot(report_programs, true);
    const uint32_t old23 = m.vector(0x23);
    struct slot_write {
        uint32_t address;
        int size;
        bool interrupts;
    };
    std::vector<slot_write> writes;
    auto guard_hook = m.cpu().on_write;
    m.cpu().on_write = [&](uint32_t a, int size) {
        if (a + size > 0x8C && a < 0x90)
            writes.push_back({a, size, bool(m.cpu().regs().eflags & bench::flag_interrupt)});
        guard_hook(a, size);
    };
    ASSERT_TRUE(m.start(regsnap));
    const uint16_t psp = m.dos().current_psp();
    ASSERT_EQ(m.run_until_address(psp, sym16(regsnap, "regsnap_snapshot"), 10), stop::address);
    EXPECT_EQ(m.vector(0x23), far(psp, sym16(regsnap, "int23h")));
    ASSERT_EQ(m.run_until_address(psp, sym16(regsnap, "_Z4exiti"), 50), stop::address);
    EXPECT_EQ(m.vector(0x23), old23) << "put back before the program ends";
    m.cpu().on_write = guard_hook;
    ASSERT_EQ(m.run_until_exit(5), stop::program_ended);

    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(writes[0].address, 0x8Eu);
    EXPECT_EQ(writes[0].size, 2);
    EXPECT_EQ(writes[1].address, 0x8Cu);
    EXPECT_EQ(writes[1].size, 2);
    EXPECT_EQ(writes.back().address, 0x8Cu);
    EXPECT_EQ(writes.back().size, 4);
    for (const auto &w : writes) EXPECT_FALSE(w.interrupts) << std::hex << w.address;
    EXPECT_EQ(m.vector(0x23), old23);
}

// Ctrl-C met by DOS in the report's first write: an extra date line and
// tone there, then the whole report, then the program's own date line.
TEST_F(regsnap_bench, ctrl_c_during_the_report_gives_an_extra_date_and_tone_and_the_report_completes) {
    pc &m = boot(report_programs, true);
    const snapshot s = start_to_snapshot(m, regsnap);
    ASSERT_TRUE(m.bios().put_key(0x2E03));
    ASSERT_EQ(m.run_until_exit(100), stop::program_ended);
    EXPECT_EQ(m.dos().exits().back().type, exit_type::normal);
    EXPECT_EQ(m.transcript(), date_line + report_of(s.mem, s.r) + date_line);
    const auto t = tones_of(m);
    ASSERT_EQ(t.size(), 2u);
    for (const auto &x : t) EXPECT_NEAR(x.ms(), 1000, 60);
    EXPECT_FALSE(m.speaker().back().on);
    expect_no_stray_writes(m);
}

// A Ctrl-C waiting at each console write in turn: in the report's writes it
// gives one extra date line and tone right there and the report completes;
// in the handler's own write of the date line, DOS's INT 23h meets the
// guard the date line holds meanwhile, and nothing more happens.
TEST_F(regsnap_bench, ctrl_c_at_each_console_write) {
    int in_report = 0, in_handler = 0;
    for (int k = 0;; ++k) {
        SCOPED_TRACE("write " + std::to_string(k));
        pc &m = boot(report_programs, true);
        const uint32_t old23 = m.vector(0x23);
        ASSERT_TRUE(m.start(regsnap));
        const uint16_t psp = m.dos().current_psp();
        bool reached = true;
        for (int n = 0; n <= k && reached; ++n)
            reached = m.run_until_address(psp, sym16(regsnap, "_Z9dos_writetPKvt"), 50) == stop::address;
        if (!reached) break;
        const bool handler = m.cpu().read8(bench::linear(psp, sym16(regsnap, "private_stack_busy")));
        ++(handler ? in_handler : in_report);
        ASSERT_TRUE(m.bios().put_key(0x2E03));
        ASSERT_EQ(m.run_until_exit(100), stop::program_ended);
        EXPECT_EQ(m.dos().exits().back().type, exit_type::normal);
        EXPECT_EQ(m.dos().exits().back().code, 0);
        std::string t = m.transcript();
        const size_t dates = tones_of(m).size();
        EXPECT_EQ(dates, handler ? 1u : 2u);
        if (dates == 2) {
            const size_t extra = t.find(date_line);
            ASSERT_NE(extra, std::string::npos) << t;
            t.erase(extra, date_line.size());
        }
        EXPECT_EQ(t.rfind("Free memory ", 0), 0u) << t;
        EXPECT_EQ(t.find(date_line), t.size() - date_line.size()) << "the report whole, then the date line";
        EXPECT_EQ(m.vector(0x23), old23);
        EXPECT_FALSE(m.speaker().back().on);
        expect_no_stray_writes(m);
        for (const std::string &f : m.failures()) ADD_FAILURE() << "bench: " << f;
        if (HasFailure()) break;
    }
    EXPECT_GE(in_report, 10) << "the report's lines and line ends";
    EXPECT_GE(in_handler, 1) << "the date line";
}

// INT 23h arriving while the handler works on its private stack returns at
// once, with every register as it came and nothing printed or sounded;
// the running handler then completes.
TEST_F(regsnap_bench, the_handler_entered_again_returns_at_once) {
    pc &m = boot(report_programs, true);
    ASSERT_TRUE(m.start(regsnap));
    const uint16_t psp = m.dos().current_psp();
    ASSERT_EQ(m.run_until_address(psp, sym16(regsnap, "int23h_work"), 50), stop::address);
    ASSERT_EQ(m.cpu().read8(bench::linear(psp, sym16(regsnap, "private_stack_busy"))), 1);
    const bench::registers before = m.regs();
    const size_t events = m.speaker().size();
    const std::string printed = m.transcript();
    m.cpu().enter_interrupt(0x23);
    ASSERT_EQ(m.run_until_address(psp, before.ip, 1), stop::address);
    expect_registers(before, m.regs(), before.eax, before.ecx, before.edx, before.edi);
    EXPECT_EQ(m.speaker().size(), events);
    EXPECT_EQ(m.transcript(), printed);
    ASSERT_EQ(m.run_until_exit(50), stop::program_ended);
    EXPECT_EQ(m.transcript(), printed + date_line);
    EXPECT_EQ(tones_of(m).size(), 1u);
    EXPECT_EQ(m.cpu().read8(bench::linear(psp, sym16(regsnap, "private_stack_busy"))), 0);
}

// With standard output in a file the screen is still cleared, and the file
// gets the report and then the date line.
TEST_F(regsnap_bench, redirected_output_gets_the_report_and_the_date_line) {
    pc &m = boot(report_programs, true);
    m.screen().put(10, 5, 'X', 0x07);
    const snapshot s = start_to_snapshot(m, "REGSNAP.COM > OUT.TXT");
    ASSERT_EQ(m.run_until_exit(50), stop::program_ended);
    EXPECT_EQ(read_file("OUT.TXT"), report_of(s.mem, s.r) + date_line);
    EXPECT_EQ(m.screen().char_at(10, 5), ' ');
    EXPECT_EQ(tones_of(m).size(), 1u);
    expect_no_stray_writes(m);
}

}  // namespace
}  // namespace report_tests
