// HOTLOG on the bench: the hot key while the shell waits at its prompt,
// while a program waits for a key inside DOS, runs without DOS, writes a
// large file, waits in a disk reset or in its critical-error handler; five
// at once; the keys around it; the log line byte for byte; the state of the
// program in front; the log on a drive that is not ready; the unload; a
// BIOS without the key intercept.  And the bench's DOS itself, where these
// depend on it: a drive that is not ready and 5D0Ah, as FreeDOS takes them.
#include <regex>

#include "tests/popup/hotlog_checks.h"
#include "tests/popup/notready_cases.h"
#include "tests/resident/resident_bench.h"
#include "tests/support/text_files.h"

namespace popup_tests {
namespace {

using bench::exit_type;
using bench::pc;
using bench::stop;
using test_support::symbol;

const std::string hotlog = "HOTLOG.COM";
const std::string hot_key = "Ctrl-Alt-L";
// POPPREY's line when a pop-up's work left its DOS state alone.
const std::string untouched = "error 6, DTA kept, PSP kept, INT 24h kept and not called\r\n";
constexpr uint64_t tick = pc::clocks_per_tick;

// The log's lines, each checked for its form: the date of the bench's
// calendar, a time of its first minute (it starts at 10:00:00), the row.
std::vector<std::string> rows_of(const std::string &log) {
    static const std::regex line("2024-03-15 10:0[0-9]:[0-5][0-9] ([^\r\n]*)\r\n");
    std::vector<std::string> rows;
    auto it = log.begin();
    std::smatch m;
    while (it != log.end()) {
        if (!std::regex_search(it, log.end(), m, line, std::regex_constants::match_continuous)) {
            ADD_FAILURE() << "not a log line: " << std::string(it, log.end());
            break;
        }
        rows.push_back(m[1]);
        it = m[0].second;
    }
    return rows;
}

class popup_bench : public test_support::program_bench {
protected:
    pc &boot_with_hotlog(bool guard = true) {
        pc &m = boot({hotlog, "POPPREY.COM", "KEYS.COM", "CRITWAIT.COM", "REGSPIN.COM"}, guard);
        vectors_before_ = vectors(m);
        memory_before_ = test_support::chain_text(m);
        hotlog_psp_ = run(m, hotlog, exit_type::resident);
        return m;
    }
    static std::vector<uint32_t> vectors(const pc &m) {
        std::vector<uint32_t> v;
        for (uint8_t n : {0x08, 0x13, 0x15, 0x23, 0x24, 0x28, 0x2D}) v.push_back(m.vector(n));
        return v;
    }
    uint8_t requests(pc &m) { return m.cpu().read8(test_support::at(hotlog_psp_, hotlog, "popup_requests")); }
    std::string log() { return std::filesystem::exists(drive_ / "HOTLOG.TXT") ? read_file("HOTLOG.TXT") : ""; }
    // The second start and "u": the count said, every vector and the memory
    // as before the installation, and no stray write.
    void unload(pc &m, unsigned lines) {
        m.type({"u"});
        const std::string out = output_of(m, hotlog, exit_type::normal);
        hotlog_checks::expect_unload_count(out, lines);
        EXPECT_EQ(vectors(m), vectors_before_);
        EXPECT_EQ(test_support::chain_text(m), memory_before_);
        if (m.guard()) test_support::expect_no_stray_writes(m);
    }

    uint16_t hotlog_psp_ = 0;
    std::vector<uint32_t> vectors_before_;
    std::string memory_before_;
};

// One hot key, wherever the program in front is: the one line, the program's
// own result as without it (the keys, its file, its DOS state), the unload.
struct where_case {
    const char *name;
    const char *command;
    std::vector<std::string> keys;  // typed whenever the program waits; the hot key is among them or pressed at tick 2
    std::string output;             // the command's transcript
    const char *row;                // the screen row the line holds
};

const where_case where_cases[] = {
    {"keys_around_it_inside_dos", "KEYS.COM", {"a", "b", "Ctrl-Alt-L", "c", "q"}, "61 62 63 71 \r\n", "61 62"},
    {"program_without_dos", "POPPREY.COM SPIN 20", {}, untouched.c_str(), ""},
    // The row while it writes.
    {"program_writing_a_large_file", "POPPREY.COM WRITE 1024", {}, "writing BIG.DAT\r\n" + untouched, "writing BIG.DAT"},
    {"program_in_disk_resets", "POPPREY.COM DISK 4", {}, untouched.c_str(), ""},
};

class popup_where : public popup_bench, public ::testing::WithParamInterface<where_case> {};

TEST_P(popup_where, one_line_and_the_program_in_front_as_without_it) {
    const where_case &c = GetParam();
    pc &m = boot_with_hotlog();
    if (c.keys.empty()) ASSERT_TRUE(m.press_at(m.clock() + 2 * tick, hot_key));
    else ASSERT_TRUE(m.type(c.keys));
    EXPECT_EQ(output_of(m, c.command, exit_type::normal), c.output);
    // A request that found DOS busy to the end is done at the prompt.
    ASSERT_EQ(m.run_ticks(1), stop::limit);
    EXPECT_EQ(rows_of(log()), std::vector<std::string>{c.row});
    if (std::string(c.command).find("WRITE") != std::string::npos)
        hotlog_checks::expect_large_file(read_file("BIG.DAT"), 1024);
    unload(m, 1);
}

INSTANTIATE_TEST_SUITE_P(cases, popup_where, ::testing::ValuesIn(where_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// At the prompt the shell waits inside DOS (InDOS 1): the work runs from
// INT 28h, at once.
TEST_F(popup_bench, at_the_prompt_the_idle_call_writes_at_once) {
    pc &m = boot_with_hotlog();
    ASSERT_TRUE(m.press_at(m.clock() + tick, hot_key));
    ASSERT_EQ(m.run_ticks(2), stop::limit);
    const auto rows = rows_of(log());
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(requests(m), 0);
    unload(m, 1);
}

// Five hot keys as fast as the keyboard sends them, while a program waits
// for a key: five lines, none twice; with keys between them, each line
// holds the row as it was then, in order.
TEST_F(popup_bench, five_quick_hot_keys_give_five_lines_in_order) {
    pc &m = boot_with_hotlog();
    ASSERT_TRUE(m.type({hot_key, hot_key, hot_key, hot_key, hot_key, "q"}));
    EXPECT_EQ(output_of(m, "KEYS.COM", exit_type::normal), "71 \r\n");
    EXPECT_EQ(rows_of(log()), std::vector<std::string>(5, ""));
    ASSERT_TRUE(m.type({"a", hot_key, "b", hot_key, "c", hot_key, "q"}));
    EXPECT_EQ(output_of(m, "KEYS.COM", exit_type::normal), "61 62 63 71 \r\n");
    const auto rows = rows_of(log());
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 5, rows.end()),
              (std::vector<std::string>{"61", "61 62", "61 62 63"}));
    unload(m, 8);
}

// While a disk BIOS call is in progress (a reset of three ticks with
// interrupts enabled, InDOS 0) the request waits; it is done after.
TEST_F(popup_bench, no_work_inside_a_disk_bios_call) {
    pc &m = boot_with_hotlog();
    ASSERT_TRUE(m.press_at(m.clock() + 2 * tick, hot_key));
    ASSERT_TRUE(m.start("POPPREY.COM DISK 4"));
    ASSERT_EQ(m.run_ticks(8), stop::limit);
    EXPECT_EQ(m.cpu().read8(test_support::at(hotlog_psp_, hotlog, "popup_disk_busy")), 1);
    EXPECT_EQ(requests(m), 1);
    EXPECT_EQ(log(), "");
    ASSERT_EQ(m.run_until_exit(100), stop::program_ended);
    ASSERT_EQ(m.run_ticks(1), stop::limit);
    EXPECT_EQ(rows_of(log()).size(), 1u);
    unload(m, 1);
}

// While the program in front waits in its critical-error handler (the
// critical-error flag set, InDOS dropped to 0) the request waits; it is
// done after, and the program's call fails as it would without it.
TEST_F(popup_bench, no_work_inside_a_critical_error) {
    pc &m = boot_with_hotlog();
    ASSERT_TRUE(m.press_at(m.clock() + 3 * tick, hot_key));
    ASSERT_TRUE(m.start("CRITWAIT.COM"));
    ASSERT_EQ(m.run_ticks(6), stop::limit);
    ASSERT_EQ(m.dos().critical_error_flag(), 1);
    EXPECT_EQ(requests(m), 1);
    EXPECT_EQ(log(), "");
    ASSERT_EQ(m.run_until_exit(100), stop::program_ended);
    EXPECT_EQ(m.dos().exits().back().code, 0) << "the open failed, as without HOTLOG";
    ASSERT_EQ(m.run_ticks(1), stop::limit);
    EXPECT_EQ(rows_of(log()).size(), 1u);
    unload(m, 1);
}

// The log on a drive that is not ready: the program in front has made A:
// current, which has no diskette, and runs without DOS.  The work's open
// meets "drive not ready", which the kit's own INT 24h fails: nothing is
// written, no line counted, and the program in front sees nothing of it
// (its INT 24h kept and never called, its error, DTA and PSP as they
// were).  With a diskette in A: the next hot key writes its line there.
TEST_F(popup_bench, a_drive_not_ready_fails_the_work_cleanly_and_the_next_hot_key_writes) {
    pc &m = boot_with_hotlog();
    const std::filesystem::path diskette = drive_ / "DISKETTE";
    std::filesystem::create_directory(diskette);
    ASSERT_TRUE(m.start("POPPREY.COM DRIVE A 20"));
    ASSERT_TRUE(m.press_at(m.clock() + 2 * tick, hot_key));
    ASSERT_EQ(m.run_ticks(6), stop::limit);
    EXPECT_EQ(requests(m), 0) << "the request was worked off";
    EXPECT_EQ(m.dos().critical_error_flag(), 0);
    EXPECT_EQ(log(), "");
    EXPECT_TRUE(std::filesystem::is_empty(diskette));
    m.dos().files().insert_diskette(diskette);
    ASSERT_TRUE(m.press_at(m.clock() + tick, hot_key));
    ASSERT_EQ(m.run_until_exit(100), stop::program_ended);
    EXPECT_EQ(m.transcript().substr(m.transcript().size() - untouched.size()), untouched);
    EXPECT_EQ(log(), "") << "the line went to A:";
    EXPECT_EQ(rows_of(::read_file(diskette / "HOTLOG.TXT")), std::vector<std::string>{""});
    unload(m, 1);
}

// A program that never calls DOS: the work runs from the tick, and the
// program sees every register as it left it.
TEST_F(popup_bench, the_interrupted_program_sees_no_register_change) {
    pc &m = boot_with_hotlog();
    const auto spin = start_regspin(m);
    const bench::registers before = m.regs();
    ASSERT_TRUE(m.press_at(m.clock() + tick, hot_key));
    ASSERT_EQ(m.run_ticks(4), stop::limit);
    EXPECT_EQ(rows_of(log()).size(), 1u);
    ASSERT_TRUE(back_in_the_loop(m, spin));
    const bench::registers after = m.regs();
    test_support::expect_registers(before, after, before.eax, before.ecx, before.edx, before.edi);
}

// A BIOS whose keyboard interrupt does not call INT 15h AH = 4Fh: HOTLOG
// says so and stays out, every vector as it was.
TEST_F(popup_bench, refused_on_a_bios_without_the_key_intercept) {
    pc &m = boot({hotlog}, [](bench::pc_config &c) { c.key_intercept = false; });
    const auto before = vectors(m);
    EXPECT_EQ(output_of(m, hotlog, exit_type::normal),
              "HOTLOG needs a BIOS whose keyboard interrupt calls INT 15h function 4Fh: not installed\r\n");
    EXPECT_EQ(m.dos().exits().back().code, 3);
    EXPECT_EQ(vectors(m), before);
}

// NOTREADY on the bench prints what FreeDOS's kernel does
// (popup_freedos_test.cpp, the same cases), but for the drive, A: here
// (B: there), and the device's error code: a PC BIOS's "not ready" (02h)
// here, SeaBIOS's "general failure" (0Ch) there.
class notready_on_the_bench : public test_support::program_bench,
                              public ::testing::WithParamInterface<notready_case::expected> {};

TEST_P(notready_on_the_bench, as_the_kernel_takes_them) {
    const notready_case::expected &c = GetParam();
    pc &m = boot({"NOTREADY.COM"});
    EXPECT_EQ(output_of(m, std::string("NOTREADY.COM A ") + c.answers, exit_type::normal), c.lines('A', 0x02));
}

INSTANTIATE_TEST_SUITE_P(cases, notready_on_the_bench, ::testing::ValuesIn(notready_case::cases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace popup_tests
