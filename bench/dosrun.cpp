// dosrun: runs DOS programs on the PC bench, one after another in one
// session as if typed at the prompt, and prints what they wrote to standard
// output and what the speaker played.  `dosrun --help` prints the usage
// below (kept in one place, the text `help` in this file).
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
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

// Options are all parsed into plain lists and a pc_config before anything is created. Then drive
// C: is prepared and filled, and one pc built on it runs the commands in order, so what one
// program leaves in memory is there for the next. A command that does not end stops the later
// ones, yet the report is still printed. The report goes to standard output and refusals to
// standard error. Up to the making of the temporary drive an error may exit on the spot; after
// that it has to return from main.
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
                      program, with its chain through the hook headers; past
                      a handler with no header the chain goes on with what
                      the vector held when its program wrote it there,
                      marked (from the write) in the chain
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
(and, with --guard, saw no stray write) and the report and the picture were
written; 1 otherwise; 2 for bad arguments; 130 when stopped by Ctrl-C (128
and the signal's number for another signal that stops it, a closed pipe's
among them: 141).  The temporary drive is removed however dosrun ends.
)";

// A bad argument: the reason and where the options are explained.  Returns
// the exit status 2, for a caller that must return from main so that the
// temporary drive is removed.
int refuse(const std::string &why) {
    std::cerr << "dosrun: " << why << "\n(dosrun --help for the options)\n";
    return 2;
}

// std::exit does not destroy main's local objects, so a call made once the temporary drive exists
// would leave its folder behind. Use refuse with a return from there on.
[[noreturn]] void usage(const std::string &why) { std::exit(refuse(why)); }

// ------------------------------------------------------------- the options

struct options {
    std::vector<std::string> files, commands, keys;
    std::vector<std::pair<uint64_t, std::string>> keys_at;
    std::string drive, svg;
    uint64_t ticks = 1000, idle = 0;
    bool map = false;
    std::vector<uint64_t> map_ticks;  // in order
    pc_config config;
};

// An empty string gives no parts and a trailing separator adds none, but an empty part in the
// middle is kept: "a,,b" gives "a", "" and "b".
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

dos_date date_of(const std::string &text) {
    unsigned y, m, d;
    if (std::sscanf(text.c_str(), "%u-%u-%u", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 ||
        d > days_in_month(uint16_t(y), uint8_t(m)) || y < 1980 || y > 2099)
        usage("--date wants a date YYYY-MM-DD from 1980 to 2099");
    return dos_date{uint16_t(y), uint8_t(m), uint8_t(d)};
}

dos_clock time_of(const std::string &text) {
    unsigned h, m, s;
    if (std::sscanf(text.c_str(), "%u:%u:%u", &h, &m, &s) != 3 || h > 23 || m > 59 || s > 59) usage("--time wants HH:MM:SS");
    return dos_clock{uint8_t(h), uint8_t(m), uint8_t(s)};
}

// The command line; --help ends dosrun here with the usage, a bad argument
// with exit status 2.
options parse(int argc, char **argv) {
    options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(help, stdout);
            std::exit(0);
        }
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "--file") o.files.push_back(value());
        else if (a == "--drive") o.drive = value();
        else if (a == "--keys") o.keys = split(value(), ',');
        else if (a == "--key-at") {
            const std::string v = value();
            const size_t colon = v.find(':');
            if (colon == std::string::npos) usage("--key-at wants TICK:KEY");
            o.keys_at.emplace_back(number(v.substr(0, colon), "--key-at"), v.substr(colon + 1));
        } else if (a == "--ticks") o.ticks = number(value(), "--ticks");
        else if (a == "--idle") o.idle = number(value(), "--idle");
        else if (a == "--svg") o.svg = value();
        else if (a == "--map") o.map = true;
        else if (a == "--map-at") o.map_ticks.push_back(number(value(), "--map-at"));
        else if (a == "--date") o.config.date = date_of(value());
        else if (a == "--time") o.config.time = time_of(value());
        else if (a == "--eoi-first") o.config.eoi_before_break = true;
        else if (a == "--dosbox-x-break") o.config.dosbox_x_break = true;
        else if (a == "--break-through-int1bh") o.config.break_through_int1bh = true;
        else if (a == "--guard") o.config.guard = true;
        else if (a == "--trace") o.config.trace = true;
        else if (a[0] == '-') usage("unknown option " + a);
        else o.commands.push_back(a);
    }
    if (o.commands.empty()) usage("no command given");
    // A picture that cannot be written is found out before the run.
    if (!o.svg.empty() && !std::ofstream(o.svg)) usage("cannot write " + o.svg + ": " + std::strerror(errno));
    std::sort(o.map_ticks.begin(), o.map_ticks.end());
    return o;
}

// ------------------------------------------------------------- the drive

// The temporary drive, for the signal handler: empty while there is none.
char drive_to_remove[PATH_MAX];

// Removes the folder `name` (in the folder `parent` is open on) and all in
// it, with system calls alone: a signal handler may call nothing else.
// Each pass reads the folder from its start again, as removing entries
// while reading it may skip some, until a pass removes nothing more.
// True when the folder is gone.
bool remove_tree(int parent, const char *name, int depth = 0) {
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        alignas(dirent64) char entries[4096];
        for (bool removed = true; removed && lseek(fd, 0, SEEK_SET) == 0;) {
            removed = false;
            long n;
            while ((n = getdents64(fd, entries, sizeof entries)) > 0)
                for (long at = 0; at < n;) {
                    const dirent64 *e = reinterpret_cast<const dirent64 *>(entries + at);
                    at += e->d_reclen;
                    const char *f = e->d_name;
                    if (f[0] == '.' && (f[1] == 0 || (f[1] == '.' && f[2] == 0))) continue;
                    if (unlinkat(fd, f, 0) == 0 || (errno == EISDIR && depth < 64 && remove_tree(fd, f, depth + 1)))
                        removed = true;
                }
        }
        close(fd);
    }
    return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

// Ctrl-C, a closed pipe on standard output, a hang-up or a kill: the
// temporary drive goes, and dosrun ends of the signal as it would have
// without the handler (the shell's status 128 + the signal: 130 for Ctrl-C).
extern "C" void stopped_early(int signal_number) {
    if (drive_to_remove[0]) remove_tree(AT_FDCWD, drive_to_remove);
    std::signal(signal_number, SIG_DFL);
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, signal_number);
    sigprocmask(SIG_UNBLOCK, &self, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

constexpr int stopping_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

sigset_t stopping_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : stopping_signals) sigaddset(&set, s);
    return set;
}

// A signal that was ignored when dosrun started (a background job's
// Ctrl-C, a closed pipe that its parent wants as EPIPE) stays ignored.
void handle_stopping_signals() {
    struct sigaction a {};
    a.sa_handler = stopped_early;
    a.sa_mask = stopping_set();
    for (int s : stopping_signals) {
        struct sigaction before {};
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) sigaction(s, &a, nullptr);
    }
}

// The temporary drive C: of a run without --drive, in $TMPDIR (or /tmp),
// removed at the end, or by the signal handler when dosrun is stopped early.
class temporary_drive {
public:
    temporary_drive() = default;
    temporary_drive(const temporary_drive &) = delete;
    temporary_drive &operator=(const temporary_drive &) = delete;
    ~temporary_drive() {
        if (!drive_to_remove[0]) return;
        std::error_code ec;
        fs::remove_all(drive_to_remove, ec);
        drive_to_remove[0] = 0;  // only now: a signal on the way still finds it
    }
    // Makes the folder; its path, or empty with the message in `why`.
    std::string make(std::string &why) {
        const char *tmpdir = std::getenv("TMPDIR");
        const std::string pattern = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/dosrun.XXXXXX";
        why = "cannot make a temporary drive in " + pattern + ": ";
        if (pattern.size() >= sizeof drive_to_remove) { why += "the path is too long"; return ""; }
        // No signal between the folder made and its name kept.
        const sigset_t stops = stopping_set();
        sigset_t before;
        sigprocmask(SIG_BLOCK, &stops, &before);
        std::memcpy(drive_to_remove, pattern.c_str(), pattern.size() + 1);
        const bool made = mkdtemp(drive_to_remove) != nullptr;
        if (!made) {
            why += std::strerror(errno);
            drive_to_remove[0] = 0;
        }
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return made ? drive_to_remove : "";
    }
};

// Drive C: as the options ask: the --drive folder, or a temporary one, with
// the --file files copied onto it.  Exit status 2 when that cannot be done.
int set_up_drive(options &o, temporary_drive &temporary) {
    if (o.drive.empty()) {
        std::string why;
        o.drive = temporary.make(why);
        if (o.drive.empty()) usage(why);
    }
    o.config.drive = o.drive;
    for (const std::string &f : o.files) {
        const size_t eq = f.find('=');
        const fs::path from = f.substr(0, eq);
        const fs::path to = fs::path(o.drive) / (eq == std::string::npos ? from.filename().string() : f.substr(eq + 1));
        std::error_code ec;
        fs::create_directories(to.parent_path(), ec);
        if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) return refuse("cannot copy " + from.string());
    }
    return 0;
}

// ------------------------------------------------------------- the session

// The bench's failures, each told once on standard error.
struct failure_report {
    size_t told = 0;
    void tell(const pc &m) {
        for (; told < m.failures().size(); ++told) std::fprintf(stderr, "dosrun: bench: %s\n", m.failures()[told].c_str());
    }
};

// The keys, the keys at their ticks and the maps on the way; exit status 2
// for a bad key name.  Each map taken is added to `maps`, in the order of
// its tick.
int set_up_session(pc &m, const options &o, std::vector<std::string> &maps) {
    if (!m.type(o.keys)) return refuse(m.failures().back());
    for (const auto &[tick, key] : o.keys_at)
        if (!m.press_at(tick * pc::clocks_per_tick, key)) return refuse(m.failures().back());
    for (uint64_t tick : o.map_ticks)
        m.call_at(tick * pc::clocks_per_tick, [&maps, tick](const pc &at) {
            maps.push_back("--- map at tick " + std::to_string(tick) + "\n" + memory_map(at));
        });
    return 0;
}

// The commands one after another, then the idle ticks; false when one did
// not end, said on standard error with the bench's reason first.
bool run_commands(pc &m, const options &o, failure_report &failures) {
    for (const std::string &command : o.commands) {
        const stop s = m.run_program(command, o.ticks);
        if (s == stop::program_ended) continue;
        failures.tell(m);  // what the bench refused comes first: it is the cause
        if (s == stop::limit)
            std::fprintf(stderr, "dosrun: %s did not end within %llu ticks (limit: still running when its ticks ran out)\n",
                         command.c_str(), (unsigned long long)o.ticks);
        else
            std::fprintf(stderr, "dosrun: %s stopped (%s: the bench refused to go on, see above)\n", command.c_str(),
                         to_string(s));
        return false;
    }
    if (o.idle) m.run_ticks(o.idle);
    return true;
}

// ------------------------------------------------------------- the report

void print_exits(const pc &m) {
    std::printf("--- exits\n");
    for (const program_exit &e : m.dos().exits())
        std::printf("%-8s code %3u  %s%s\n", e.name.c_str(), e.code,
                    e.type == exit_type::resident ? "resident, paragraphs " : e.type == exit_type::ctrl_c ? "ended by Ctrl-C" : "normal",
                    e.type == exit_type::resident ? std::to_string(e.resident_paragraphs).c_str() : "");
}

void print_speaker(const pc &m) {
    std::printf("--- speaker (%zu changes)\n", m.speaker().size());
    for (size_t i = 0; i < m.speaker().size(); ++i) {
        const speaker_event &e = m.speaker()[i];
        // Clocks run at pit_hz, so an event at clock pit_hz is shown as 1000.000 ms.
        const double ms = double(e.clock) * 1000.0 / double(pit_hz);
        // The sources are a parallel list matched by index; an event without an entry there is
        // shown as "?".
        const char *by = i < m.speaker_sources().size() ? m.speaker_sources()[i].c_str() : "?";
        // A divisor of 0 is printed as 65536, because the timer chip's 16-bit counter takes 0 as
        // its full count.
        if (e.on) std::printf("tick %6llu  %10.3f ms  on  divisor %5u  %8.2f Hz  by %s\n", (unsigned long long)e.tick, ms,
                              unsigned(e.divisor ? e.divisor : 65536), e.hz(), by);
        else std::printf("tick %6llu  %10.3f ms  off                          by %s\n", (unsigned long long)e.tick, ms, by);
    }
}

void print_maps(const pc &m, const options &o, const std::vector<std::string> &maps) {
    for (const std::string &text : maps) std::fputs(text.c_str(), stdout);
    for (size_t k = maps.size(); k < o.map_ticks.size(); ++k)
        std::printf("--- map at tick %llu: not reached (the run ended at tick %llu)\n",
                    (unsigned long long)o.map_ticks[k], (unsigned long long)m.ticks());
    if (o.map) std::printf("--- map after the run\n%s", memory_map(m).c_str());
}

// What the session showed, on standard output: the transcript, the exits,
// the speaker, the maps, the time, and what --guard and --trace saw.
void report(const pc &m, const options &o, const std::vector<std::string> &maps) {
    std::printf("--- transcript\n");
    std::fwrite(m.transcript().data(), 1, m.transcript().size(), stdout);
    if (!m.transcript().empty() && m.transcript().back() != '\n') std::printf("\n");
    print_exits(m);
    print_speaker(m);
    print_maps(m, o, maps);
    std::printf("--- time: %llu ticks, %llu instructions\n", (unsigned long long)m.ticks(),
                (unsigned long long)m.instructions());
    if (o.config.guard) {
        for (const stray_write &w : m.guard()->links_written()) std::printf("guard: %s\n", w.describe_link().c_str());
        for (const stray_write &w : m.guard()->strays()) std::printf("guard: %s\n", w.describe().c_str());
    }
    if (o.config.trace)
        for (const std::string &t : m.trace()) std::printf("trace: %s\n", t.c_str());
}

// The speaker picture, when --svg asks for it; false when it cannot be written.
bool draw_speaker(const pc &m, const options &o) {
    if (o.svg.empty()) return true;
    std::string title;
    for (const std::string &c : o.commands) title += (title.empty() ? "" : ", ") + c;
    std::ofstream out(o.svg);
    out << speaker_svg(m.speaker(), m.speaker_sources(), m.marks(), m.clock(), "PC speaker: " + title);
    out.close();
    if (out) return true;
    std::fprintf(stderr, "dosrun: cannot write %s: %s\n", o.svg.c_str(), std::strerror(errno));
    return false;
}

// Standard output written to its end: false, said, when it could not be
// (a pipe closed early while SIGPIPE is ignored gives EPIPE).
bool report_written() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fprintf(stderr, "dosrun: cannot write the report: %s\n", std::strerror(errno));
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    handle_stopping_signals();
    options o = parse(argc, argv);
    temporary_drive temporary;
    if (const int status = set_up_drive(o, temporary)) return status;

    std::vector<std::string> maps;  // taken on the way, in the order of their ticks
    pc m(o.config);
    if (const int status = set_up_session(m, o, maps)) return status;

    failure_report failures;
    const bool ended = run_commands(m, o, failures);
    report(m, o, maps);
    failures.tell(m);
    const bool drawn = draw_speaker(m, o);
    const bool written = report_written();
    const bool clean = m.failures().empty() && (!o.config.guard || m.guard()->strays().empty());
    return ended && drawn && written && clean ? 0 : 1;
}
