// A Ctrl-C or Ctrl-Break at points all through a resident program's
// installation.  From the first vector write until DOS keeps the program, a
// break must not end it: the hooks are live and the memory they lead to
// would go back to DOS.  Once the break programs' INT 1Bh vector is written
// their own handler answers the break, and brkbell passes it on to DOS,
// which acts on it at the installer's next console write.  So wherever the
// break lands, the run ends one of two clean ways: resident with its hooks
// (and it unloads), or ended with every vector and the memory as they were.
#include "tests/support/cp866.h"
#include "resident_bench.h"

namespace resident_tests {
namespace {

using bench::exit_type;

struct installation_case {
    const char *name;
    std::string file;
    int points;  // where the break lands: at k/points of a quiet installation's length, k = 0..points
    // Each vector the resident copy holds and the hook header in front on it.
    std::vector<std::pair<uint8_t, const char *>> hooks;
    bool beeps;              // resident, it sounds by itself
    const char *unload_key;  // the answer to a second start's prompt that unloads it
    std::string unloaded;    // what that second start prints once it has
};

void PrintTo(const installation_case &c, std::ostream *os) { *os << c.name; }

// Every vector one of the three hooks, and those DOS puts back at a
// program's end.
const uint8_t swept_vectors[] = {0x00, 0x08, 0x09, 0x1B, 0x23, 0x24, 0x2D};

class installation_break : public program_bench, public ::testing::WithParamInterface<installation_case> {};

TEST_P(installation_break, a_break_anywhere_in_the_installation_ends_it_cleanly) {
    const installation_case &c = GetParam();
    // How long a quiet installation takes, in clocks from its start.
    uint64_t length = 0;
    {
        pc &m = boot({c.file});
        const uint64_t from = m.clock();
        run(m, c.file, exit_type::resident);
        length = m.clock() - from;
    }
    ASSERT_GT(length, 0u);

    int resident = 0;
    for (int k = 0; k <= c.points; ++k) {
        const char *key = k % 2 ? "Ctrl-Break" : "Ctrl-C";
        SCOPED_TRACE(std::string(key) + " at " + std::to_string(k) + "/" + std::to_string(c.points));
        pc &m = boot({c.file}, true);
        std::vector<uint32_t> vectors;
        for (const uint8_t v : swept_vectors) vectors.push_back(m.vector(v));
        const std::string memory_before = chain_text(m);
        m.press_at(m.clock() + length * k / c.points, key);
        ASSERT_EQ(m.run_program(c.file, max_ticks), stop::program_ended);
        ASSERT_EQ(m.run_ticks(40), stop::limit) << "any tone and line of the break are over";
        const auto end = m.dos().exits().back();
        EXPECT_EQ(m.vector(0x00), vectors[0]);
        EXPECT_EQ(m.vector(0x23), vectors[4]) << "DOS put INT 23h back";
        if (end.type == exit_type::resident) {
            ++resident;
            for (const auto &[v, header] : c.hooks)
                EXPECT_EQ(m.vector(v), far(end.psp, symbol(c.file, header))) << "INT " << std::hex << int(v);
            EXPECT_EQ(m.cpu().read16(at(end.psp, c.file, "mysp")), symbol(c.file, "private_stack_top"));
            EXPECT_EQ(m.cpu().read8(at(end.psp, c.file, "private_stack_busy")), 0) << "the private stack is free";
            if (c.beeps) EXPECT_FALSE(m.speaker().empty()) << "it beeps";
            // The next program runs where the rest of it was, and unloads it.
            m.type({c.unload_key});
            const std::string out = output_of(m, c.file, exit_type::normal);
            EXPECT_NE(out.find(c.unloaded), std::string::npos) << out;
        } else {
            EXPECT_EQ(end.type, exit_type::ctrl_c);
        }
        for (size_t v = 0; v < vectors.size(); ++v)
            EXPECT_EQ(m.vector(swept_vectors[v]), vectors[v]) << "INT " << std::hex << int(swept_vectors[v]);
        EXPECT_EQ(chain_text(m), memory_before);
        EXPECT_FALSE(!m.speaker().empty() && m.speaker().back().on) << "the speaker is silent";
        ASSERT_EQ(m.run_ticks(20), stop::limit);
        expect_no_stray_writes(m);
        if (HasFailure()) break;
    }
    // The console write of the report line is where DOS sees a break that
    // came before it, so most runs stay resident.
    EXPECT_GT(resident, 0);
}

INSTANTIATE_TEST_SUITE_P(
    programs, installation_break,
    ::testing::Values(installation_case{"tickhorn", "TICKHORN.COM", 48, {{0x08, "int08h_hdr"}, {0x2D, "int2dh_hdr"}},
                                        true, "u", "Successfully"},
                      installation_case{"brkbell", "BRKBELL.COM", 24,
                                        {{0x09, "int09h_hdr"}, {0x1B, "int1Bh_hdr"}, {0x2D, "int2dh_hdr"}},
                                        false, "y", test_support::cp866("Завершено")},
                      installation_case{"brkwatch", "BRKWATCH.COM", 24,
                                        {{0x09, "int09h_hdr"}, {0x1B, "int23h_hdr"}, {0x2D, "int2dh_hdr"}},
                                        false, "u", "Successfully"}),
    [](const auto &info) { return std::string(info.param.name); });

class installer_break : public program_bench {};

// A handler prints through DOS on handle 1 of whatever process is current,
// at once: not into the file the installer's output was redirected to, and
// not into a buffer that nothing flushes.
TEST_F(installer_break, a_handler_prints_to_the_current_process_not_the_installers_file) {
    pc &m = boot({"PRINTER.COM", "HELLO.COM"}, true);
    run(m, "PRINTER.COM > INST.TXT", exit_type::resident);
    EXPECT_EQ(read_file("INST.TXT"), "installed\r\n");
    const size_t from = m.transcript().size(), shown_from = m.shown().size();
    const uint64_t teletype_from = m.bios().video_calls(0x0E);
    ASSERT_EQ(m.run_ticks(10), stop::limit);
    EXPECT_EQ(m.transcript().substr(from), "printed from INT 1Ch\r\n") << "the shell's console";
    // Then through the BIOS, at the cursor left at column 0: the first TAB
    // goes to column 8, the one in the second piece of the line to column 72,
    // which is one space from where it stands.
    const std::string on_screen = std::string(8, ' ') + "A" + std::string(62, 'x') + " Z\r\n";
    EXPECT_EQ(m.shown().substr(shown_from), "printed from INT 1Ch\r\n" + on_screen);
    EXPECT_EQ(m.bios().video_calls(0x0E) - teletype_from, on_screen.size()) << "each character one teletype call";
    EXPECT_EQ(read_file("INST.TXT"), "installed\r\n");
    run(m, "HELLO.COM", exit_type::normal);
    expect_no_stray_writes(m);
}

}  // namespace
}  // namespace resident_tests
