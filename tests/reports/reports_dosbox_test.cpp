// The report programs in a real DOS (dosbox), each in its normal run, their
// output files byte for byte and the recorded speaker.
//
// The registers a report shows depend on the code that ran before, which is
// the same here and on the bench, and on what DOS and the BIOS handed the
// program (its segment, BP at the start, the upper flags).  So each file is
// compared with the same program's file from the bench, with only those
// values taken from dosbox's own lines; everything else must agree byte for
// byte.  EXITINFO, run after each, shows the exit code DOS got.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_bench.h"
#include "bench/pc.h"
#include "irqtone_memory.h"
#include "tests/support/dosbox_recording.h"
#include "tests/support/timer_clock.h"
#include "tonecap/tonecap.h"
#include "tests/support/text_files.h"

namespace {

namespace fs = std::filesystem;

const fs::path dos_dir = DOS_DIR;
using test_support::played_hz;
using test_support::tick_ms;

// Runs the commands in dosbox on a fresh drive holding `files`, recording
// the speaker; returns the drive.
fs::path run_dosbox(const std::string &name, const std::vector<std::string> &files,
                    const std::vector<std::string> &commands) {
    const fs::path drive = fs::path(TEST_WORK_DIR) / name;
    fs::remove_all(drive);
    std::string cmd = std::string(DOSBOX_RUN) + " --out '" + drive.string() + "' --audio '" + drive.string() + ".raw'";
    for (const auto &f : files) cmd += " --file '" + (dos_dir / f).string() + "'";
    cmd += " --";
    for (const auto &c : commands) cmd += " '" + c + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return drive;
}

// The same program on the bench, with `keys` typed when it waits: the file
// its redirected output left.
std::string bench_output(const std::string &name, const std::string &program, const std::string &out,
                         const std::vector<std::string> &keys = {}) {
    const fs::path drive = fs::path(TEST_WORK_DIR) / (name + "_bench");
    fs::remove_all(drive);
    fs::create_directories(drive);
    fs::copy_file(dos_dir / program, drive / program);
    bench::pc_config config;
    config.drive = drive;
    bench::pc m(config);
    if (!keys.empty()) m.type(keys);
    EXPECT_EQ(m.run_program(program + " > " + out, 200), bench::stop::program_ended);
    for (const auto &f : m.failures()) ADD_FAILURE() << "bench: " << f;
    return read_file(drive / out);
}

// How the program before EXITINFO ended, from E.TXT: "code C type T".
std::string exit_of(const fs::path &drive) {
    const std::string e = read_file(drive / "E.TXT");
    const size_t at = e.find("last exit ");
    return at == std::string::npos ? e : e.substr(at + 10, e.find('\r', at) - at - 10);
}

tonecap::recording recording_of(const fs::path &drive) {
    tonecap::recording rec;
    std::string error;
    EXPECT_TRUE(tonecap::read_capture(drive.string() + ".raw", rec, error)) << error;
    return rec;
}

// Stretches where the recording is not at rest, in 5 ms windows: for tones
// too high for tonecap's edge follower (above a quarter of the rate).
struct stretch {
    size_t from, to;  // samples
};
std::vector<stretch> sounding(const tonecap::recording &rec) {
    constexpr size_t window = tonecap::capture_rate / 200;
    std::vector<stretch> out;
    for (size_t at = 0; at + window <= rec.samples.size(); at += window) {
        int lo = 32767, hi = -32768;
        for (size_t k = at; k < at + window; ++k) {
            lo = std::min<int>(lo, rec.samples[k]);
            hi = std::max<int>(hi, rec.samples[k]);
        }
        if (hi - lo < 1000) continue;
        if (!out.empty() && out.back().to == at) out.back().to = at + window;
        else out.push_back({at, at + window});
    }
    return out;
}

// The frequency between lo and hi, in 2 Hz steps, that carries the most
// power summed over the 50 ms windows of s (its first and last 50 ms left
// out).  Short windows keep the estimate steady when the recording's phase
// jumps, as it does when dosbox falls behind.
double strongest_hz(const tonecap::recording &rec, const stretch &s, double lo, double hi) {
    const size_t window = tonecap::capture_rate / 20;
    std::vector<double> power(size_t((hi - lo) / 2) + 1, 0.0);
    for (size_t at = s.from + window; at + 2 * window <= s.to; at += window) {
        double mean = 0;
        for (size_t k = at; k < at + window; ++k) mean += rec.samples[k];
        mean /= double(window);
        for (size_t i = 0; i < power.size(); ++i) {
            const double w = 2 * M_PI * (lo + 2.0 * double(i)) / tonecap::capture_rate, c = 2 * std::cos(w);
            double s1 = 0, s2 = 0;
            for (size_t k = at; k < at + window; ++k) {
                const double s0 = rec.samples[k] - mean + c * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            power[i] += s1 * s1 + s2 * s2 - c * s1 * s2;
        }
    }
    size_t best = 0;
    for (size_t i = 1; i < power.size(); ++i)
        if (power[i] > power[best]) best = i;
    return lo + 2.0 * double(best);
}

std::string hex4(unsigned v, int width) {
    char s[16];
    std::snprintf(s, sizeof s, "%*X", width, v);
    return s;
}

// irqtone's report lines of the four segment registers, all set to seg.
std::string with_segment(std::string report, unsigned seg) {
    for (const char *name : {"ES", "SS", "DS", "CS"}) {
        const std::string head = std::string(name) + " = ";
        const size_t at = report.find(head);
        if (at == std::string::npos) continue;
        report.replace(at + head.size(), 8, hex4(seg, 8));
    }
    return report;
}

// irqtone's memory line from DOS's own figure, FREEMEM's, run just before.
std::string ram_line(const std::string &freemem_output) {
    const uint32_t block = report_tests::block_from_freemem(freemem_output, test_support::symbol("FREEMEM.COM", "__mem_paras"));
    EXPECT_GT(block, 0u) << freemem_output;
    return report_tests::irqtone_ram_line(block, test_support::symbol("IRQTONE.COM", "__stack_top"));
}

// An irqtone report with the memory line `line` and the AX line after it,
// which holds that line's length as printed ("\n" counts one).
std::string with_ram_line(std::string report, const std::string &line) {
    const size_t end = report.find("\r\n");
    if (end == std::string::npos) return report;
    report.replace(0, end, line);
    const std::string head = "\r\nAX = ";
    const size_t ax = report.find(head);
    if (ax != std::string::npos) report.replace(ax + head.size(), 8, hex4(unsigned(line.size() + 1), 8));
    return report;
}

TEST(ReportsInDosbox, IrqtoneReportsStaysAndAnswersAnInt73FromAProgram) {
    // A second copy after the INT 73h, with less memory free.
    const fs::path drive = run_dosbox("irqtone_dosbox", {"IRQTONE.COM", "RAISE73.COM", "EXITINFO.COM", "FREEMEM.COM"},
                                      {"FREEMEM.COM > F.TXT", "IRQTONE.COM > I.TXT", "EXITINFO.COM > E.TXT",
                                       "RAISE73.COM > R.TXT", "FREEMEM.COM > F2.TXT", "IRQTONE.COM > I2.TXT"});
    EXPECT_EQ(exit_of(drive), "code 0 type 3") << "resident";
    const std::string report = read_file(drive / "I.TXT");
    std::smatch cs;
    ASSERT_TRUE(std::regex_search(report, cs, std::regex("CS = ([ 0-9A-F]{8})\r\n"))) << report;
    const unsigned seg = unsigned(std::stoul(cs[1], nullptr, 16));
    const std::string on_bench = bench_output("irqtone", "IRQTONE.COM", "I.TXT");
    EXPECT_EQ(report, with_ram_line(with_segment(on_bench, seg), ram_line(read_file(drive / "F.TXT"))));
    const std::string second = read_file(drive / "I2.TXT");
    EXPECT_EQ(second.substr(0, second.find("\r\n")), ram_line(read_file(drive / "F2.TXT")));
    EXPECT_NE(read_file(drive / "F2.TXT"), read_file(drive / "F.TXT")) << "less free for the second copy";

    // RAISE73 shows the screen after its INT 73h: the texts through the BIOS,
    // "...DONE" under "...RUNNiNG" in column 17; and it got control back.
    EXPECT_EQ(read_file(drive / "R.TXT"),
              "\r\nHANDLER         ...RUNNiNG\r\n                ...DONE\r\n\r\n\r\n\r\ncursor 1,4\r\nback\r\n");

    const tonecap::recording rec = recording_of(drive);
    const auto tones = sounding(rec);
    ASSERT_EQ(tones.size(), 1u);
    const double hz = played_hz(12000);
    const double pace = dosbox_recording::pace(strongest_hz(rec, tones[0], 11000, 13000), hz);
    EXPECT_NEAR(pace, 1, dosbox_recording::pace_error);
    EXPECT_NEAR(dosbox_recording::emulated_ms(double(tones[0].to - tones[0].from) * 1000 / rec.rate, pace), 5000, 60);
}

TEST(ReportsInDosbox, MemregsReportsAndBeepsUntilAKey) {
    // KEYLATER types "x" 180 ticks after it is installed: in the pause after
    // the second tone.
    const fs::path drive = run_dosbox("memregs_dosbox", {"MEMREGS.COM", "KEYLATER.COM", "EXITINFO.COM"},
                                      {"KEYLATER.COM 180", "MEMREGS.COM > M.TXT", "EXITINFO.COM > E.TXT"});
    EXPECT_EQ(exit_of(drive), "code 0 type 0");
    EXPECT_EQ(read_file(drive / "M.TXT"), bench_output("memregs", "MEMREGS.COM", "M.TXT", {"x"}));

    const auto tones = tonecap::find_tones(recording_of(drive));
    ASSERT_EQ(tones.size(), 2u) << "no tone after the key";
    const double hz = played_hz(2000);
    for (const auto &t : tones) {
        EXPECT_NEAR(dosbox_recording::pace(t.frequency_hz, hz), 1, dosbox_recording::pace_error) << t.frequency_hz;
        EXPECT_NEAR(dosbox_recording::emulated_ms(t, hz), 36 * tick_ms, 36 * tick_ms * 0.02);
    }
    EXPECT_NEAR(dosbox_recording::emulated_silence_ms(tones[0], hz, tones[1], hz), 72 * tick_ms, 72 * tick_ms * 0.02);
}

// regsnap's report as fields: the layout must match exactly.
struct regsnap_report {
    unsigned mem = 0, r[13] = {};
    std::string date;
};
bool parse_regsnap(const std::string &text, regsnap_report &out) {
    static const std::regex layout(
        "Free memory ([0-9]+)\r\n"
        "AX=([0-9A-F]{4})\tBX=([0-9A-F]{4})\tCX=([0-9A-F]{4})\tDX=([0-9A-F]{4})\r\n"
        "CS=([0-9A-F]{4})\tDS=([0-9A-F]{4})\tES=([0-9A-F]{4})\tSS=([0-9A-F]{4})\r\n"
        "SI=([0-9A-F]{4})\tDI=([0-9A-F]{4})\tSP=([0-9A-F]{4})\tBP=([0-9A-F]{4})\r\n"
        "FLAGS=([0-9A-F]{4})\r\n"
        "([0-9]{2}\\.[0-9]{2}\\.[0-9]{4})\r\n");
    std::smatch m;
    if (!std::regex_match(text, m, layout)) return false;
    out.mem = unsigned(std::stoul(m[1]));
    for (int k = 0; k < 13; ++k) out.r[k] = unsigned(std::stoul(m[2 + k], nullptr, 16));
    out.date = m[15];
    return true;
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    char s[16];
    std::strftime(s, sizeof s, "%d.%m.%Y", std::localtime(&now));
    return s;
}

TEST(ReportsInDosbox, RegsnapReportsThenTheDateAndATone) {
    const std::string day_before = today();
    const fs::path drive = run_dosbox("regsnap_dosbox", {"REGSNAP.COM", "EXITINFO.COM"},
                                      {"REGSNAP.COM > S.TXT", "EXITINFO.COM > E.TXT"});
    EXPECT_EQ(exit_of(drive), "code 0 type 0");
    const std::string text = read_file(drive / "S.TXT");
    regsnap_report dosbox, bench;
    ASSERT_TRUE(parse_regsnap(text, dosbox)) << text;
    ASSERT_TRUE(parse_regsnap(bench_output("regsnap", "REGSNAP.COM", "S.TXT"), bench));
    enum { AX, BX, CX, DX, CS, DS, ES, SS, SI, DI, SP, BP, FLAGS };
    // Left by the same code on both: the screen clearing's registers, main's
    // SI, DI and frame pointer, the stub's SP.  Not BX: what the compiled screen clearing
    // leaves there can come from what it read of the machine (a clang build
    // showed 0 in dosbox and 43h on the bench); the bench tests check it
    // against the bench's own registers.
    for (int k : {AX, CX, DX, SI, DI, SP, BP}) EXPECT_EQ(dosbox.r[k], bench.r[k]) << "register " << k;
    for (int k : {DS, ES, SS}) EXPECT_EQ(dosbox.r[k], dosbox.r[CS]) << "one segment";
    EXPECT_TRUE(dosbox.r[FLAGS] & 0x0200) << "interrupts enabled";
    EXPECT_EQ(dosbox.r[FLAGS] & 0x0FFF, bench.r[FLAGS] & 0x0FFF);
    EXPECT_GT(dosbox.mem, 30000u);
    EXPECT_LE(dosbox.mem, 40960u) << "paragraphs of 640 KB at most";
    const std::string day_after = today();
    EXPECT_TRUE(dosbox.date == day_before || dosbox.date == day_after) << dosbox.date;

    const auto tones = tonecap::find_tones(recording_of(drive));
    ASSERT_EQ(tones.size(), 1u);
    const double hz = played_hz(1600);
    EXPECT_NEAR(dosbox_recording::pace(tones[0].frequency_hz, hz), 1, dosbox_recording::pace_error);
    // sleep(1) waits for the next second and then for the starting
    // hundredths, at most 90, in ticks of the DOS time.
    EXPECT_GT(dosbox_recording::emulated_ms(tones[0], hz), test_support::sleep_shortest_ms(1) - 5);
    EXPECT_LT(dosbox_recording::emulated_ms(tones[0], hz), test_support::sleep_longest_ms(1) + 5);
}

}  // namespace
