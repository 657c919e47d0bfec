// A Ctrl-C or Ctrl-Break at any point of a resident program's installation.
// From the first vector write until DOS keeps the program, a break must not
// end it: the hooks are live and the memory they lead to would go back to
// DOS.  So wherever the break lands, the run ends one of two clean ways:
// resident with its hooks, or ended with every vector as it was.
#include "resident_bench.h"

namespace resident_tests {
namespace {

using bench::exit_type;

const std::string tickhorn = "TICKHORN.COM";

class installer_break : public program_bench {};

TEST_F(installer_break, a_break_anywhere_in_the_installation_ends_it_cleanly) {
    // How long a quiet installation takes, in clocks from its start.
    uint64_t length = 0;
    {
        pc &m = boot(resident_programs);
        const uint64_t from = m.clock();
        run(m, tickhorn, exit_type::resident);
        length = m.clock() - from;
    }
    ASSERT_GT(length, 0u);

    constexpr int points = 48;
    int resident = 0;
    for (int k = 0; k <= points; ++k) {
        const char *key = k % 2 ? "Ctrl-Break" : "Ctrl-C";
        SCOPED_TRACE(std::string(key) + " at " + std::to_string(k) + "/" + std::to_string(points));
        pc &m = boot(resident_programs, true);
        const uint32_t vectors[] = {m.vector(0x00), m.vector(0x08), m.vector(0x23), m.vector(0x2D)};
        const std::string memory_before = chain_text(m);
        m.press_at(m.clock() + length * k / points, key);
        ASSERT_EQ(m.run_program(tickhorn, max_ticks), stop::program_ended);
        const auto &end = m.dos().exits().back();
        EXPECT_EQ(m.vector(0x00), vectors[0]);
        EXPECT_EQ(m.vector(0x23), vectors[2]) << "DOS put INT 23h back";
        if (end.type == exit_type::resident) {
            ++resident;
            EXPECT_EQ(m.vector(0x08), far(end.psp, symbol(tickhorn, "int08h_hdr")));
            EXPECT_EQ(m.vector(0x2D), far(end.psp, symbol(tickhorn, "int2dh_hdr")));
            // It beeps, the next program runs where the rest of it was, and it unloads.
            ASSERT_EQ(m.run_ticks(40), stop::limit);
            EXPECT_FALSE(m.speaker().empty());
            m.type({"u"});
            EXPECT_NE(output_of(m, tickhorn, exit_type::normal).find("Successfully"), std::string::npos);
        } else {
            EXPECT_EQ(end.type, exit_type::ctrl_c);
        }
        EXPECT_EQ(m.vector(0x08), vectors[1]);
        EXPECT_EQ(m.vector(0x2D), vectors[3]);
        EXPECT_EQ(chain_text(m), memory_before);
        ASSERT_EQ(m.run_ticks(20), stop::limit);
        expect_no_stray_writes(m);
        if (HasFailure()) break;
    }
    // The console write of the report line is where DOS sees a break that
    // came before it, so most runs stay resident.
    EXPECT_GT(resident, 0);
}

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
