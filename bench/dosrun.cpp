// dosrun: runs DOS programs on the PC bench, one after another in one
// session as if typed at the prompt, and prints what they wrote to standard
// output and what the speaker played.  `dosrun --help` prints the usage
// below (kept in one place, the text `help` in this file).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "bench/memory_map.h"
#include "bench/pc.h"
#include "bench/speaker_svg.h"

namespace fs = std::filesystem;
using namespace bench;

namespace {

const char help[] = R"(usage: dosrun [options] COMMAND...

Runs each COMMAND (a command line such as "TICKHORN.COM" or "MZPEEK.EXE >
OUT.TXT", or a batch file of such lines) on the PC bench, one after another in one session as if typed at
the DOS prompt, and prints what the programs wrote, how each one ended and
what the PC speaker played.  The bench is a whole emulated PC with a timer
ticking 18.2 times a second; time is counted in those ticks.

Options:
  --file PATH[=NAME]  put PATH on drive C: (as NAME); repeatable
  --drive DIR         use DIR as drive C: and keep it (default: a fresh
                      folder in $TMPDIR or /tmp, removed at the end)
  --keys K1,K2,...    keys typed one by one whenever a program waits for a
                      key
  --key-at TICK:KEY   a key stroke at a given timer tick (repeatable)
  --ticks N           at most N timer ticks for each program (default 1000)
  --idle N            N more ticks at the prompt after the last program
                      (resident programs keep running: a beeper beeps on)
  --svg FILE          draw the speaker timeline into FILE (an SVG picture:
                      open it in a web browser)
  --date YYYY-MM-DD   the DOS date at power-on (default 2024-03-15)
  --time HH:MM:SS     the time of day at power-on (default 10:00:00)
  --eoi-first         a BIOS that sends the EOI first: on Ctrl-Break IRQ 1 is
                      acknowledged before INT 1Bh, so keys and breaks typed
                      while a break handler runs with interrupts enabled
                      enter at once, nested in it (by default they wait
                      until the handler returns)
  --dosbox-x-break    Ctrl-C and Ctrl-Break as DOSBox-X takes them: the
                      BIOS tells DOS of a Ctrl-Break before INT 1Bh, and DOS
                      acts on it at the next console output whatever the
                      chain did, showing nothing (by default as a real DOS
                      kernel: the BIOS's break flag is the pending break,
                      taken with "^C" at the next DOS call that checks)
  --break-through-int1bh
                      a DOS that hears of a Ctrl-Break only when INT 1Bh
                      reaches its own handler
  --map               after the run, print the memory blocks (segment, size,
                      owner, kind) and every vector that leads into a
                      program, with its chain through the hook headers
  --map-at TICK       the same at a given timer tick (repeatable)
  --guard             report stray memory writes (and, apart, the hook links
                      an unload writes into the hook header of a program
                      hooked after it, which the chain needs)
  --trace             print the trace of interrupts and DOS calls, with
                      each interrupt as it enters a resident program (at
                      its hook header, or straight into its code)
  --help, -h          this text

Key names (for --keys and --key-at): a character (a, U, 7, ?, space is
Space), Enter, Esc, Space, Tab, Backspace, F1..F10, Up, Down, Left, Right,
Ctrl-A..Ctrl-Z (Ctrl-C among them), Ctrl-Break.

A program that does not end is reported with the reason the bench stopped:
  (limit)    it was still running when its --ticks ran out (waiting for a
             key that never came, or just busy)
  (failure)  the bench met something it refuses (the program is missing,
             an unknown DOS function, a fault...); the message above says
             what

Exit status: 0 when every program ended, the bench met nothing it refuses
(and, with --guard, saw no stray write) and the picture was written; 1
otherwise; 2 for bad arguments.
)";

// A bad argument: the reason and where the options are explained.  Returns
// the exit status 2, for a caller that must return from main so that the
// temporary drive is removed.
int refuse(const std::string &why) {
    std::cerr << "dosrun: " << why << "\n(dosrun --help for the options)\n";
    return 2;
}

[[noreturn]] void usage(const std::string &why) { std::exit(refuse(why)); }

// The temporary drive C: of a run without --drive, removed at the end.
struct temporary_drive {
    fs::path path;
    ~temporary_drive() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

std::vector<std::string> split(const std::string &s, char by) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, by)) out.push_back(part);
    return out;
}

// A count: decimal digits only.  strtoull alone would take "-1" as the
// largest count there is, and a leading space or plus sign as well.
uint64_t number(const std::string &s, const char *what) {
    char *end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (s.empty() || !std::isdigit((unsigned char)s[0]) || *end || errno == ERANGE)
        usage(std::string("bad number for ") + what + ": " + s);
    return v;
}

void print_speaker(const pc &m) {
    std::printf("--- speaker (%zu changes)\n", m.speaker().size());
    for (size_t i = 0; i < m.speaker().size(); ++i) {
        const speaker_event &e = m.speaker()[i];
        const double ms = double(e.clock) * 1000.0 / double(pit_hz);
        const char *by = i < m.speaker_sources().size() ? m.speaker_sources()[i].c_str() : "?";
        if (e.on) std::printf("tick %6llu  %10.3f ms  on  divisor %5u  %8.2f Hz  by %s\n", (unsigned long long)e.tick, ms,
                              unsigned(e.divisor ? e.divisor : 65536), e.hz(), by);
        else std::printf("tick %6llu  %10.3f ms  off                          by %s\n", (unsigned long long)e.tick, ms, by);
    }
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::string> files, commands, keys;
    std::vector<std::pair<uint64_t, std::string>> keys_at;
    std::string drive, svg;
    uint64_t ticks = 1000, idle = 0;
    bool map = false;
    std::vector<uint64_t> map_ticks;
    pc_config config;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(help, stdout);
            return 0;
        }
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "--file") files.push_back(value());
        else if (a == "--drive") drive = value();
        else if (a == "--keys") keys = split(value(), ',');
        else if (a == "--key-at") {
            const std::string v = value();
            const size_t colon = v.find(':');
            if (colon == std::string::npos) usage("--key-at wants TICK:KEY");
            keys_at.emplace_back(number(v.substr(0, colon), "--key-at"), v.substr(colon + 1));
        } else if (a == "--ticks") ticks = number(value(), "--ticks");
        else if (a == "--idle") idle = number(value(), "--idle");
        else if (a == "--svg") svg = value();
        else if (a == "--map") map = true;
        else if (a == "--map-at") map_ticks.push_back(number(value(), "--map-at"));
        else if (a == "--date") {
            unsigned y, m, d;
            if (std::sscanf(value().c_str(), "%u-%u-%u", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 ||
                d > days_in_month(uint16_t(y), uint8_t(m)) || y < 1980 || y > 2099)
                usage("--date wants a date YYYY-MM-DD from 1980 to 2099");
            config.date = dos_date{uint16_t(y), uint8_t(m), uint8_t(d)};
        } else if (a == "--time") {
            unsigned h, m, s;
            if (std::sscanf(value().c_str(), "%u:%u:%u", &h, &m, &s) != 3 || h > 23 || m > 59 || s > 59)
                usage("--time wants HH:MM:SS");
            config.time = dos_clock{uint8_t(h), uint8_t(m), uint8_t(s)};
        } else if (a == "--eoi-first") config.eoi_before_break = true;
        else if (a == "--dosbox-x-break") config.dosbox_x_break = true;
        else if (a == "--break-through-int1bh") config.break_through_int1bh = true;
        else if (a == "--guard") config.guard = true;
        else if (a == "--trace") config.trace = true;
        else if (a[0] == '-') usage("unknown option " + a);
        else commands.push_back(a);
    }
    if (commands.empty()) usage("no command given");

    // A picture that cannot be written is found out before the run.
    if (!svg.empty() && !std::ofstream(svg)) usage("cannot write " + svg + ": " + std::strerror(errno));

    temporary_drive temporary;
    if (drive.empty()) {
        const char *tmpdir = std::getenv("TMPDIR");
        std::string pattern = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/dosrun.XXXXXX";
        if (!mkdtemp(pattern.data())) usage("cannot make a temporary drive in " + pattern + ": " + std::strerror(errno));
        drive = temporary.path = pattern;
    }
    config.drive = drive;
    for (const std::string &f : files) {
        const size_t eq = f.find('=');
        const fs::path from = f.substr(0, eq);
        const fs::path to = fs::path(drive) / (eq == std::string::npos ? from.filename().string() : f.substr(eq + 1));
        std::error_code ec;
        fs::create_directories(to.parent_path(), ec);
        if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) return refuse("cannot copy " + from.string());
    }

    pc m(config);
    if (!m.type(keys)) return refuse(m.failures().back());
    for (const auto &[tick, key] : keys_at)
        if (!m.press_at(tick * pc::clocks_per_tick, key)) return refuse(m.failures().back());

    std::vector<std::string> maps;  // in the order of their ticks
    std::sort(map_ticks.begin(), map_ticks.end());
    for (uint64_t tick : map_ticks)
        m.call_at(tick * pc::clocks_per_tick, [&maps, tick](const pc &at) {
            maps.push_back("--- map at tick " + std::to_string(tick) + "\n" + memory_map(at));
        });

    bool ok = true;
    size_t failures_told = 0;
    for (const std::string &command : commands) {
        const stop s = m.run_program(command, ticks);
        if (s == stop::program_ended) continue;
        // What the bench refused comes first: it is the cause.
        for (; failures_told < m.failures().size(); ++failures_told)
            std::fprintf(stderr, "dosrun: bench: %s\n", m.failures()[failures_told].c_str());
        if (s == stop::limit)
            std::fprintf(stderr, "dosrun: %s did not end within %llu ticks (limit: still running when its ticks ran out)\n",
                         command.c_str(), (unsigned long long)ticks);
        else
            std::fprintf(stderr, "dosrun: %s stopped (%s: the bench refused to go on, see above)\n", command.c_str(),
                         to_string(s));
        ok = false;
        break;
    }
    if (ok && idle) m.run_ticks(idle);

    std::printf("--- transcript\n");
    std::fwrite(m.transcript().data(), 1, m.transcript().size(), stdout);
    if (!m.transcript().empty() && m.transcript().back() != '\n') std::printf("\n");
    std::printf("--- exits\n");
    for (const program_exit &e : m.dos().exits())
        std::printf("%-8s code %3u  %s%s\n", e.name.c_str(), e.code,
                    e.type == exit_type::resident ? "resident, paragraphs " : e.type == exit_type::ctrl_c ? "ended by Ctrl-C" : "normal",
                    e.type == exit_type::resident ? std::to_string(e.resident_paragraphs).c_str() : "");
    print_speaker(m);
    for (const std::string &text : maps) std::fputs(text.c_str(), stdout);
    for (size_t k = maps.size(); k < map_ticks.size(); ++k)
        std::printf("--- map at tick %llu: not reached (the run ended at tick %llu)\n",
                    (unsigned long long)map_ticks[k], (unsigned long long)m.ticks());
    if (map) std::printf("--- map after the run\n%s", memory_map(m).c_str());
    std::printf("--- time: %llu ticks, %llu instructions\n", (unsigned long long)m.ticks(),
                (unsigned long long)m.instructions());
    if (config.guard) {
        for (const stray_write &w : m.guard()->links_written()) std::printf("guard: %s\n", w.describe_link().c_str());
        for (const stray_write &w : m.guard()->strays()) std::printf("guard: %s\n", w.describe().c_str());
    }
    if (config.trace)
        for (const std::string &t : m.trace()) std::printf("trace: %s\n", t.c_str());
    for (; failures_told < m.failures().size(); ++failures_told)
        std::fprintf(stderr, "dosrun: bench: %s\n", m.failures()[failures_told].c_str());
    if (!svg.empty()) {
        std::string title;
        for (const std::string &c : commands) title += (title.empty() ? "" : ", ") + c;
        std::ofstream out(svg);
        out << speaker_svg(m.speaker(), m.speaker_sources(), m.marks(), m.clock(), "PC speaker: " + title);
        out.close();
        if (!out) {
            std::fprintf(stderr, "dosrun: cannot write %s: %s\n", svg.c_str(), std::strerror(errno));
            ok = false;
        }
    }
    return ok && m.failures().empty() && (!config.guard || m.guard()->strays().empty()) ? 0 : 1;
}
