// Sessions of several programs on one machine, the memory guard, the speaker
// timeline of a real tone, and determinism.
#include "tests/support/program_bench.h"

#include "tests/support/elf_symbols.h"
#include "bench/speaker_svg.h"
#include "tests/support/timer_clock.h"

namespace bench {
namespace {

using test_support::dos_dir;

class session : public test_support::program_bench {};

TEST_F(session, a_resident_program_is_found_by_a_later_program) {
    pc &m = boot({"RESIDENT.COM", "FINDER.COM", "HELLO.COM"});
    // FINDER runs once before RESIDENT as a control: its "absent" shows that the "found" at the
    // end comes from the resident program and not from something the machine had at boot.
    ASSERT_EQ(m.run_program("FINDER.COM", 10), stop::program_ended);
    ASSERT_EQ(m.run_program("RESIDENT.COM", 10), stop::program_ended);
    // A copy, because two more programs end further down and back() then names their exits, while
    // the block checks still need RESIDENT's PSP and size.
    const program_exit tsr = m.dos().exits().back();
    EXPECT_EQ(tsr.type, exit_type::resident);
    // 10h paragraphs are 256 bytes, the size of the PSP alone, so a program that keeps any code
    // must ask for more.
    EXPECT_GT(tsr.resident_paragraphs, 0x10);
    ASSERT_EQ(m.run_ticks(5), stop::limit);  // time passes at the prompt
    ASSERT_EQ(m.run_program("HELLO.COM", 10), stop::program_ended);
    ASSERT_EQ(m.run_program("FINDER.COM", 10), stop::program_ended);
    EXPECT_EQ(m.transcript(), "absent\r\nresident\r\nhello\r\nworld\r\nfound\r\n");
    EXPECT_EQ(m.dos().exits().back().code, 0xFF);

    // The resident block stays, sized as asked, owned by its own PSP; the
    // programs after it left nothing behind.
    const auto chain = m.dos().memory().chain();
    const auto it = std::find_if(chain.begin(), chain.end(), [&](const mcb_info &b) { return b.segment == tsr.psp; });
    ASSERT_NE(it, chain.end());
    EXPECT_EQ(it->owner, tsr.psp);
    EXPECT_EQ(it->size, tsr.resident_paragraphs);
    EXPECT_EQ(it->name, "RESIDENT");
    EXPECT_EQ(chain.back().owner, 0);
    EXPECT_EQ(chain.back().segment + chain.back().size, dos::memory_top);
    // A vector reads as segment:offset in one 32-bit value, so the upper half is the handler's
    // segment; for a .COM that is its PSP.
    EXPECT_EQ(m.vector(0x2D) >> 16, tsr.psp);
}

TEST_F(session, nul_is_the_null_device_for_redirection_and_by_name) {
    // Output sent to NUL is gone and leaves no file; a program's create,
    // write, IOCTL, open and read of NUL (also as C:\NUL.TXT) see a device
    // that takes everything and gives nothing, as DOSBox-X shows it
    // (carry, then AX or DX).
    pc &m = boot({"HELLO.COM", "NULDEV.COM"});
    ASSERT_EQ(m.run_program("HELLO.COM > NUL", 10), stop::program_ended);
    ASSERT_EQ(m.run_program("NULDEV.COM > NULDEV.TXT", 10), stop::program_ended);
    ASSERT_EQ(m.run_program("HELLO.COM < NUL", 10), stop::program_ended);
    // NULDEV's own output goes to a real file so that it can be compared here. The create returns
    // handle 5, the first after the five standard ones; the write reports its 4 bytes as taken and
    // the read returns 0 bytes, which is end of file. In the IOCTL word 8084h, bit 7 marks a
    // character device and bit 2 the null device.
    EXPECT_EQ(read_file("NULDEV.TXT"),
              "create 0000 0005 \r\nwrite 0000 0004 \r\nioctl 0000 8084 \r\nopen 0000 \r\nread 0000 0000 \r\n");
    // stem() drops the extension, so a stray NUL and a stray NUL.TXT are both caught.
    for (const auto &e : std::filesystem::directory_iterator(drive_))
        EXPECT_NE(e.path().stem().string(), "NUL") << "a host file for the null device";
}

TEST_F(session, batch_files_run_their_lines_as_the_shell_does) {
    // CALL comes back to the lines after it; a batch file started without
    // CALL takes the place of the one that started it.
    const struct {
        const char *command, *transcript;
    } cases[] = {
        {"OUTER.BAT", "absent\r\nhello\r\nworld\r\n"},
        {"JUMP", "absent\r\n"},
        {"CALL INNER.BAT", "absent\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        pc &m = boot({"HELLO.COM", "FINDER.COM"});
        // The ECHO OFF line and the label must pass without output or failure; FINDER's "absent"
        // is the one trace this file leaves.
        write_file("INNER.BAT", "@echo off\r\n:top\r\nFINDER.COM\r\n");
        // Covers a REM line, leading blanks, lower case and a name without extension. The 1Ah byte
        // ends the text as DOS has it, so "garbage" must not be looked up as a command.
        write_file("OUTER.BAT", "rem first the other\r\n  call inner.bat\r\nhello\r\n\x1A" "garbage");
        write_file("JUMP.BAT", "INNER.BAT\r\nHELLO.COM\r\n");
        // One call covers the whole batch, nested files included. For JUMP the transcript is
        // "absent" alone: INNER.BAT took its place, so its HELLO.COM line is not reached.
        ASSERT_EQ(m.run_program(c.command, 10), stop::program_ended);
        EXPECT_EQ(m.transcript(), c.transcript);
        EXPECT_TRUE(m.at_prompt());
    }
}

TEST_F(session, what_the_bench_does_not_run_is_refused_with_its_reason) {
    // Nothing of it runs: no program starts, no machine code from a file
    // that is not a program.
    const struct {
        // The command is typed with the given file on the drive, and `says` need be just a part of
        // the message. The first E.BAT has a good first line and still nothing may run, so the
        // lines are checked before any is started. E.TXT holds CD 20, INT 20h, which would run as
        // a .COM: the name decides, not the bytes. NOPE exists, but without an extension it is not
        // a candidate.
        const char *command, *file, *text, *says;
    } cases[] = {
        {"E.BAT", "E.BAT", "HELLO.COM\r\nECHO hi\r\n", "line 2 \"ECHO hi\": ECHO is a command of the shell"},
        {"E.BAT", "E.BAT", "HELLO.COM %1\r\n", "line 1 \"HELLO.COM %1\": %-parameters"},
        {"E.BAT", "E.BAT", "HELLO.COM | HELLO.COM\r\n", "pipes are not provided"},
        {"E", "E.BAT", "E\r\n", "batch files start one another and no program"},
        {"E.BAT > OUT.TXT", "E.BAT", "HELLO.COM\r\n", "a batch file is not redirected"},
        {"E.TXT", "E.TXT", "\xCD\x20", "E.TXT: not a program"},
        {"NOPE", "NOPE", "", "no NOPE.COM, .EXE or .BAT on drive C:"},
    };
    for (const auto &c : cases) {
        // Traced by text, since several cases share the command E.BAT.
        SCOPED_TRACE(c.text);
        pc &m = boot({"HELLO.COM"});
        write_file(c.file, c.text);
        EXPECT_EQ(m.run_program(c.command, 10), stop::failure);
        ASSERT_EQ(m.failures().size(), 1u);
        EXPECT_NE(m.failures()[0].find(c.says), std::string::npos) << m.failures()[0];
        EXPECT_TRUE(m.dos().exits().empty());
        // Zero instructions on a fresh machine is stronger than the empty exit list: a program
        // that started and hung would leave no exit either.
        EXPECT_EQ(m.instructions(), 0u);
        pc_.reset();
    }
}

TEST_F(session, the_guard_reports_a_stray_write_and_nothing_else) {
    // STRAY stores the byte itself; STRAYRD has DOS read a file there;
    // STRAYFRE stores into its own block after giving it back.
    const struct {
        const char *program;
        int size;
        // Counted from the PSP in 16-byte paragraphs: 200h is 8 KB up, beyond the program's block;
        // 20h is 512 bytes up, inside the block STRAYFRE has given back.
        uint16_t paragraphs_past_psp;
    } cases[] = {{"STRAY.COM", 1, 0x200}, {"STRAYRD.COM", 16, 0x200}, {"STRAYFRE.COM", 1, 0x20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        // The second argument asks for the memory guard, which m.guard() gives below.
        pc &m = boot({c.program, "HELLO.COM"}, true);
        write_file("DATA.BIN", std::string(16, 'd'));
        // A well-behaved program comes first and must add no stray, so the single one counted
        // later belongs to the case's program.
        ASSERT_EQ(m.run_program("HELLO.COM", 10), stop::program_ended);
        // The message after << is evaluated only when the check fails, so strays()[0] is not
        // touched while the list is empty.
        EXPECT_TRUE(m.guard()->strays().empty()) << m.guard()->strays()[0].describe();
        ASSERT_EQ(m.run_program(c.program, 10), stop::program_ended);
        const auto &strays = m.guard()->strays();
        ASSERT_EQ(strays.size(), 1u) << "the vector table, BIOS data and screen writes are allowed";
        const uint16_t psp = m.dos().exits().back().psp;
        EXPECT_EQ(strays[0].address, linear(uint16_t(psp + c.paragraphs_past_psp), 0));
        // A .COM runs with CS equal to its PSP. For STRAYRD the bytes are stored by DOS, yet the
        // report must name the program that made the call, and count the 16 bytes as one stray.
        EXPECT_EQ(strays[0].cs, psp);
        EXPECT_EQ(strays[0].target_owner, 0) << "free memory";
        EXPECT_EQ(strays[0].size, c.size);
    }
}

TEST_F(session, a_tone_timed_by_delay_follows_virtual_time) {
    pc &m = boot({"TONE.COM"});
    ASSERT_EQ(m.run_program("TONE.COM", 40), stop::program_ended);
    const auto &t = m.speaker();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_TRUE(t[0].on);
    EXPECT_EQ(t[0].divisor, test_support::divisor_of(1000));
    EXPECT_FALSE(t[1].on);
    // The clock counts at the timer chip's rate, about 1.193 MHz, so 200 ms is about 238,600
    // clocks and the 2 ms allowed about 2,400.
    const double ms = double(t[1].clock - t[0].clock) * 1000.0 / double(pit_hz);
    EXPECT_NEAR(ms, 200.0, 2.0);
    for (const speaker_event &e : t) EXPECT_EQ(e.tick, e.clock / pc::clocks_per_tick) << "ticks of 65536 clocks";
}

TEST_F(session, the_speaker_says_whose_code_switched_it_and_the_session_s_moments) {
    pc &m = boot({"TONE.COM", "HELLO.COM"});
    ASSERT_EQ(m.run_program("HELLO.COM", 10), stop::program_ended);
    // Due 1000 clocks from now, but the clock stands until the next run, so the key arrives after
    // TONE has started; the order of the marks below depends on it.
    m.press_at(m.clock() + 1000, "a");
    ASSERT_EQ(m.run_program("TONE.COM", 40), stop::program_ended);
    // One source for each speaker event, in the same order: the switch on and the switch off.
    EXPECT_EQ(m.speaker_sources(), (std::vector<std::string>{"TONE", "TONE"}));
    std::vector<std::string> marks;
    for (const session_mark &k : m.marks()) marks.push_back(k.text);
    EXPECT_EQ(marks, (std::vector<std::string>{"HELLO starts", "HELLO ends", "TONE starts", "key a", "TONE ends"}));
}

TEST_F(session, no_two_labels_of_the_speaker_picture_overlap) {
    // Twelve tones and eight moments crowded into a few pixels: each keeps
    // its label, with the program's name, and none covers another.
    std::vector<speaker_event> events;
    std::vector<std::string> sources;
    std::vector<session_mark> moments;
    for (int k = 0; k < 12; ++k) {
        // Every third event is a switch off (k = 2, 5, 8, 11), which leaves eight tones to label.
        // All twelve lie within 44,000 clocks, and sources[k] belongs to events[k].
        events.push_back({uint64_t(k) * 4000, 0, k % 3 != 2, uint16_t(1193 + k), });
        sources.push_back("PROG" + std::to_string(k));
    }
    // These eight lie within 700 clocks of each other, so their labels cannot all stand beside
    // their own moments in one row.
    for (int k = 0; k < 8; ++k) moments.push_back({session_mark::key, uint64_t(k) * 100 + 900000, "key " + std::to_string(k)});
    const std::string svg = speaker_svg(events, sources, moments, 1000000, "crowded");
    struct box { long x, y; std::string text; };
    std::vector<box> labels;
    const std::string open = "<text class=\"label\" x=\"";
    // Reads the labels back from the SVG text. Matching on the class leaves other text out, and
    // searching on from at + 1 finds each label once.
    for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
        box b{};
        // stol stops at the first character that is no digit, so the closing quote needs no
        // search; a fraction would be cut off.
        b.x = std::stol(svg.substr(at + open.size()));
        b.y = std::stol(svg.substr(svg.find("y=\"", at) + 3));
        const size_t from = svg.find('>', at) + 1;
        b.text = svg.substr(from, svg.find('<', from) - from);
        labels.push_back(b);
    }
    ASSERT_EQ(labels.size(), 8u + 8u) << svg;  // the tones that are on, and the moments
    // The blank after the number keeps PROG1 from being satisfied by PROG10.
    for (int k = 0; k < 12; ++k)
        if (k % 3 != 2) EXPECT_NE(svg.find(">PROG" + std::to_string(k) + " "), std::string::npos) << k;
    for (size_t i = 0; i < labels.size(); ++i)
        for (size_t j = i + 1; j < labels.size(); ++j) {
            if (labels[i].y != labels[j].y) continue;
            // No font is at hand, so a label's width is reckoned as characters times
            // svg_char_width from its left edge x. Two labels in one row are apart if either ends
            // at or before the other's start; touching is allowed.
            const double end_i = double(labels[i].x) + svg_char_width * double(labels[i].text.size());
            const double end_j = double(labels[j].x) + svg_char_width * double(labels[j].text.size());
            EXPECT_TRUE(end_i <= double(labels[j].x) || end_j <= double(labels[i].x))
                << labels[i].text << " and " << labels[j].text << " overlap";
        }
    for (const box &b : labels)
        EXPECT_TRUE(b.x >= 0 && double(b.x) + svg_char_width * double(b.text.size()) <= 1000) << b.text << " leaves the picture";
}

TEST_F(session, elf_symbols_give_a_variable_of_the_running_program) {
    const test_support::elf_symbols syms(dos_dir() / "elf" / "HELLO.COM.elf");
    ASSERT_TRUE(syms.error().empty()) << syms.error();
    const auto psp_var = syms.find("_psp");
    ASSERT_TRUE(psp_var);
    pc &m = boot({"HELLO.COM"});
    ASSERT_TRUE(m.start("HELLO.COM"));
    // Taken while the program is loaded; after its exit the current PSP is no longer its own.
    const uint16_t psp = m.dos().current_psp();
    ASSERT_EQ(m.run_until_exit(10), stop::program_ended);  // the freed memory keeps its bytes
    // The symbol's value serves as an offset in the program's segment, which for a .COM starts at
    // the PSP.
    EXPECT_EQ(m.cpu().read16(linear(psp, uint16_t(*psp_var))), psp);
    EXPECT_FALSE(syms.find("no_such_symbol"));
}

// A session with keys, ticks, a resident hook and an IRQ, as a trace.
std::vector<std::string> traced_session(const std::filesystem::path &drive) {
    pc_config config;
    config.drive = drive;
    config.trace = true;
    // A machine of its own for each call, so nothing but the drive is shared between two runs.
    pc m(config);
    m.type({"Ctrl-C", "x"});
    // Results are not checked here: a failed run would show in the trace, and the test asks for a
    // minimum of content before it compares.
    m.run_program("RESIDENT.COM", 10);
    m.run_program("CTRLC.COM", 50);
    m.start("CHAIN.COM");
    m.irq_at(m.clock() + 12345, 11);
    m.run_until_exit(20);
    std::vector<std::string> trace = m.trace();
    const registers r = m.regs();
    // A last line with the end state, so that runs which differ in clock, registers or output
    // differ here even if their traces agree.
    trace.push_back("end clock=" + std::to_string(m.clock()) + " instructions=" + std::to_string(m.instructions()) +
                    " eax=" + std::to_string(r.eax) + " esp=" + std::to_string(r.esp) + " transcript=" + m.transcript());
    return trace;
}

TEST_F(session, two_runs_give_identical_traces) {
    // Installed by hand, since traced_session builds its machine itself and does not go through
    // boot().
    install(dos_dir() / "RESIDENT.COM");
    install(dos_dir() / "CTRLC.COM");
    install(dos_dir() / "CHAIN.COM");
    const auto first = traced_session(drive_);
    const auto second = traced_session(drive_);
    // Two empty traces would be equal too; this and the search for INT 73h, where IRQ 11 arrives,
    // make sure the session really ran.
    ASSERT_GT(first.size(), 20u);
    EXPECT_NE(std::find_if(first.begin(), first.end(),
                           [](const std::string &s) { return s.find("INT 73h") != std::string::npos; }),
              first.end());
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace bench
