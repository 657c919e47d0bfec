// The figures of all seven programs and of HOTLOG, the pop-up example,
// measured on the bench, with what each measurement ran, and then one
// table.  Printed, never asserted:
//     cmake --build build --target figures
// (which also runs the bench's own speed benchmark).
//
// Instructions are counted exactly; "ours" leaves out the previous handler
// (the bench's BIOS) and counts the hook header's jumps.  "Pushed" is the
// deepest use of the interrupted program's stack below its INT frame.  A
// private stack's deepest use comes from a pattern fill before the handlers
// run and a look afterwards at how much of it was overwritten.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/hook_chain.h"
#include "tests/figures/measure.h"

namespace {

using namespace bench;
using figures::reach;

const std::filesystem::path dos_dir = DOS_DIR;

uint32_t symbol(const char *program, const char *name) { return figures::symbol(dos_dir, program, name); }

// The offsets of the tone's waits that `program` links.
std::vector<uint16_t> waits_of(const char *program) {
    test_support::elf_symbols syms(dos_dir / "elf" / (std::string(program) + ".elf"));
    std::vector<uint16_t> at;
    for (const char *name : {"_Z5delayj", "_Z5sleepj"})
        if (auto v = syms.find(name)) at.push_back(uint16_t(*v));
    return at;
}

// A fresh PC with the given programs on drive C:.
struct machine {
    std::filesystem::path drive;
    std::unique_ptr<pc> m;
    explicit machine(std::initializer_list<const char *> files) {
        drive = std::filesystem::temp_directory_path() / ("figures-" + std::to_string(::getpid()));
        std::filesystem::remove_all(drive);
        std::filesystem::create_directories(drive);
        for (const char *f : files) std::filesystem::copy_file(dos_dir / f, drive / f);
        pc_config config;
        config.drive = drive;
        m = std::make_unique<pc>(config);
    }
    ~machine() { std::filesystem::remove_all(drive); }
};

struct private_stack {
    uint16_t seg = 0;
    uint32_t bottom = 0, top = 0;
    private_stack() = default;
    private_stack(const char *program, uint16_t s)
        : seg(s), bottom(symbol(program, "private_stack")), top(symbol(program, "private_stack_top")) {}
    void fill(pc &m) const { figures::fill_stack(m, seg, bottom, top); }
    unsigned used(const pc &m) const { return figures::stack_used(m, seg, bottom, top); }
    unsigned size() const { return unsigned(top - bottom); }
};

// One program's line of the table; what a program does not have stays empty.
struct row {
    std::string file;
    uint64_t bytes = 0;
    std::optional<unsigned> resident, stack_used, stack_size;
    std::optional<figures::handler_cost> tick;
    std::optional<uint64_t> pass_2dh;
    std::optional<figures::break_cost> per_break;  // per INT 73h for irqtone
    std::optional<figures::break_cost> hot_key;    // HOTLOG: outside the DOS work
    bool ok = true;
};

// The private stack's depth after the run, into the row and printed with
// what the run did.
void stack_figures(row &r, const private_stack &s, const pc &m, const char *run) {
    r.stack_used = s.used(m);
    r.stack_size = s.size();
    std::printf("  private stack: %u of %u bytes at the deepest (%s)\n", *r.stack_used, *r.stack_size, run);
}

row start_row(const char *file) {
    row r;
    r.file = file;
    r.bytes = std::filesystem::file_size(dos_dir / file);
    std::printf("\n%s: %llu bytes\n", file, (unsigned long long)r.bytes);
    return r;
}

// `pushed` only where the handler stays on the interrupted stack or switches
// to one in another segment: memregs's private stack lies in the segment of
// the stack it interrupts, and would count as pushed.
void print_cost(const char *what, const figures::handler_cost &c, bool pushed = true) {
    if (!c.ok) {
        std::printf("  %s: not measured\n", what);
        return;
    }
    std::printf("  %s: %llu instructions of ours (the previous handler's %llu not counted)", what,
                (unsigned long long)c.own, (unsigned long long)c.previous);
    if (pushed) std::printf(", %u bytes pushed", c.pushed);
    std::printf("\n");
}

void print_break(const char *what, const figures::break_cost &c) {
    if (!c.ok) {
        std::printf("  %s: not measured\n", what);
        return;
    }
    std::printf("  %s: %llu instructions of ours, %u DOS writes, %u BIOS teletype calls, %u bytes pushed\n", what,
                (unsigned long long)c.own, c.dos_writes, c.teletype, c.pushed);
}

uint16_t install(pc &m, const char *program, row &r) {
    if (m.run_program(program, 50) != stop::program_ended || m.dos().exits().empty()) {
        r.ok = false;
        return 0;
    }
    const program_exit &e = m.dos().exits().back();
    r.resident = e.resident_paragraphs * 16u;
    std::printf("  resident: %u paragraphs, %u bytes (PSP included)\n", e.resident_paragraphs, *r.resident);
    return e.psp;
}

// An INT 2Dh call for another number, from the INT to the previous handler
// (the INT and the header's two jumps included).
void pass_on(pc &m, const char *program, uint16_t psp, row &r) {
    const uint32_t previous = m.cpu().read32(linear(psp, uint16_t(symbol(program, "int2dh_hdr") + bench::hook_prev_offset)));
    if (!m.start("PROBE.COM 0100")) return;
    const uint16_t probe = m.dos().current_psp();
    if (reach(m, uint32_t(probe) << 16 | symbol("PROBE.COM", "probe_before"))) {
        const uint64_t before = m.instructions();
        if (reach(m, previous)) {
            r.pass_2dh = m.instructions() - before;
            std::printf("  INT 2Dh for another number: %llu instructions to the previous handler\n",
                        (unsigned long long)*r.pass_2dh);
        }
    }
    m.run_until_exit(50);
}

void unload(pc &m, const char *program, const char *key) {
    m.type({key});
    m.run_program(program, 50);
}

row tickhorn() {
    row r = start_row("TICKHORN.COM");
    machine x{"TICKHORN.COM", "PROBE.COM"};
    pc &m = *x.m;
    const uint16_t psp = install(m, "TICKHORN.COM", r);
    if (!r.ok) return r;
    const private_stack s("TICKHORN.COM", psp);
    s.fill(m);
    const uint32_t header = uint32_t(psp) << 16 | symbol("TICKHORN.COM", "int08h_hdr");
    const uint32_t previous = m.cpu().read32(linear(psp, uint16_t(symbol("TICKHORN.COM", "int08h_hdr") + bench::hook_prev_offset)));
    // The first tick switches the tone on; the next one is quiet.
    if (reach(m, header)) print_cost("a tick that switches the speaker", figures::measure_pass(m, previous));
    if (reach(m, header)) {
        r.tick = figures::measure_pass(m, previous);
        print_cost("a quiet tick", *r.tick);
    }
    pass_on(m, "TICKHORN.COM", psp, r);
    m.run_ticks(220);
    const unsigned ticks_used = s.used(m);
    unload(m, "TICKHORN.COM", "u");
    stack_figures(r, s, m, "two beeper cycles and the unload");
    std::printf("  of which the ticks alone, which interrupts can land on: %u bytes\n", ticks_used);
    return r;
}

// A Ctrl-Break, measured from the hook header `hdr` that the INT 1Bh vector
// leads to, to the return (the previous handler in the header's `prev` and
// the tone's wait left out), then run on for `ticks`.
std::optional<figures::break_cost> one_break(pc &m, const char *file, uint16_t psp, const char *hdr, uint64_t ticks) {
    m.press_at(m.clock() + pit_hz / 100, "Ctrl-Break");
    if (!reach(m, uint32_t(psp) << 16 | symbol(file, hdr))) return std::nullopt;
    const uint32_t previous = m.cpu().read32(linear(psp, uint16_t(symbol(file, hdr) + 2)));
    const figures::break_cost c = figures::measure_break(m, previous, waits_of(file));
    if (!c.ok || m.run_ticks(ticks) != stop::limit) return std::nullopt;
    return c;
}

// A break program: a break while REGSPIN runs outside DOS on the console
// (DOS free: the row's figure), one at the prompt, where the shell waits
// inside DOS, and one while KEYS waits inside DOS (both DOS busy), then the
// unload.
row break_program(const char *file, const char *hdr, const char *key, uint64_t ticks, bool timer_hook) {
    row r = start_row(file);
    machine x{file, "KEYS.COM", "PROBE.COM", "REGSPIN.COM"};
    pc &m = *x.m;
    const uint16_t psp = install(m, file, r);
    if (!r.ok) return r;
    const private_stack s(file, psp);
    s.fill(m);
    if (timer_hook && reach(m, uint32_t(psp) << 16 | symbol(file, "int8h"))) {
        r.tick = figures::measure_pass(m, m.cpu().read32(linear(psp, uint16_t(symbol(file, "prev8")))));
        print_cost("int8h, every tick while armed", *r.tick);
    }
    pass_on(m, file, psp, r);
    if (m.start("REGSPIN.COM")) {
        const uint16_t spin = m.dos().current_psp();
        if (reach(m, uint32_t(spin) << 16 | symbol("REGSPIN.COM", "regspin_loop"))) r.per_break = one_break(m, file, psp, hdr, ticks);
    }
    r.ok = r.per_break.has_value();
    if (r.ok) print_break("a break while a program runs outside DOS", *r.per_break);
    std::printf("  a break while a program runs outside DOS: private stack %u bytes at the deepest\n", s.used(m));
    // REGSPIN spins for good: the next breaks come with a fresh shell.
    machine y{file, "KEYS.COM", "REGSPIN.COM"};
    pc &n = *y.m;
    const uint16_t psp_n = install(n, file, r);
    if (r.ok) {
        const auto prompt = one_break(n, file, psp_n, hdr, ticks);
        if (prompt) print_break("a break at the DOS prompt (the shell waits inside DOS)", *prompt);
    }
    if (r.ok && n.start("KEYS.COM") && n.run_until_key_wait(10) == stop::key_wait) {
        const private_stack t(file, psp_n);
        t.fill(n);
        const auto busy = one_break(n, file, psp_n, hdr, ticks);
        r.ok = busy.has_value();
        if (r.ok) print_break("a break while DOS is busy", *busy);
        std::printf("  and a break while DOS is busy: %u bytes\n", t.used(n));
        n.type({"q"});
        n.run_until_exit(20);
        unload(n, file, key);
        std::printf("  and the unload: %u bytes\n", t.used(n));
        r.stack_used = std::max(s.used(m), t.used(n));
        r.stack_size = s.size();
        std::printf("  private stack: %u of %u bytes at the deepest (the three breaks and the unload)\n", *r.stack_used,
                    *r.stack_size);
    }
    return r;
}

// One more INT 73h raised by RAISE73 into irqtone at `psp`, stepped from
// Handler's first instruction to the previous handler, for the private
// stack's deepest use during the tone's wait alone, when interrupts are
// enabled and land there (`s` is filled below the stack pointer at the
// wait's start; delay() runs to its return).
void irqtone_wait_stack(pc &m, uint16_t psp, const private_stack &s) {
    if (!m.start("RAISE73.COM")) return (void)std::printf("  an INT 73h: RAISE73 did not start\n");
    if (!reach(m, uint32_t(psp) << 16 | symbol("IRQTONE.COM", "Handler"))) return;
    const uint32_t previous = m.cpu().read32(linear(psp, uint16_t(symbol("IRQTONE.COM", "Int73"))));
    const uint32_t wait = uint32_t(psp) << 16 | symbol("IRQTONE.COM", "_Z5delayj");
    uint64_t own = 0;
    unsigned in_wait = 0;
    for (int i = 0; i < 100000 && figures::here(m) != previous; ++i) {
        if (figures::here(m) == wait) {
            const uint16_t sp = m.regs().sp();
            figures::fill_stack(m, s.seg, s.bottom, sp);
            // A near call from compiled code: a 32-bit offset in our segment.
            const uint16_t back = m.cpu().read16(linear(m.regs().ss, m.regs().sp()));
            if (!reach(m, uint32_t(psp) << 16 | back)) return;
            in_wait = figures::stack_used(m, s.seg, s.bottom, sp) + unsigned(s.top - sp);
            continue;
        }
        const stop step = m.run_instructions(1);
        if (step != stop::limit) {
            std::printf("  an INT 73h: not measured (%s at %08X)\n", to_string(step), figures::here(m));
            return;
        }
        ++own;
    }
    if (figures::here(m) != previous) {
        std::printf("  an INT 73h: not measured (at %08X after %llu instructions)\n", figures::here(m),
                    (unsigned long long)own);
        return;
    }
    std::printf("  the tone's wait, interrupts enabled: private stack %u bytes at the deepest\n", in_wait);
    m.run_until_exit(400);
}

// A break while a program runs outside DOS with its standard output in a
// file: the line goes through DOS there, whichever program it is.
void break_into_a_file(const char *file, const char *hdr) {
    machine x{file, "REGSPIN.COM"};
    pc &m = *x.m;
    if (m.run_program(file, 50) != stop::program_ended || m.dos().exits().empty()) return;
    const uint16_t psp = m.dos().exits().back().psp;
    if (!m.start("REGSPIN.COM > R.TXT")) return;
    const uint16_t spin = m.dos().current_psp();
    if (!reach(m, uint32_t(spin) << 16 | symbol("REGSPIN.COM", "regspin_loop"))) return;
    const auto c = one_break(m, file, psp, hdr, 10);
    if (c) print_break("a break with standard output in a file", *c);
}

// The keyboard tail (int09h, in front of the BIOS's INT 09h): a key that
// KEYS waits for, and a break while REGSPIN runs with its standard output
// in a file, whose line the tail writes.  Each counted from the header's
// first instruction to the return into the interrupted program, the BIOS's
// INT 09h (and the INT 1Bh chain in it) left out.
std::optional<figures::break_cost> one_key_interrupt(pc &m, const char *file, uint16_t psp) {
    const uint32_t header = uint32_t(psp) << 16 | symbol(file, "int09h_hdr");
    if (!reach(m, header) || m.run_instructions(1) != stop::limit) return std::nullopt;
    const uint32_t previous = m.cpu().read32(linear(psp, uint16_t(symbol(file, "int09h_hdr") + bench::hook_prev_offset)));
    figures::break_cost c = figures::measure_break(m, previous, {});
    if (!c.ok) return std::nullopt;
    ++c.own;  // the header's first jump
    return c;
}

void keyboard_tail(const char *file) {
    machine x{file, "KEYS.COM", "REGSPIN.COM"};
    pc &m = *x.m;
    if (m.run_program(file, 50) != stop::program_ended || m.dos().exits().empty()) return;
    const uint16_t psp = m.dos().exits().back().psp;
    if (m.start("KEYS.COM") && m.run_until_key_wait(10) == stop::key_wait) {
        m.press_at(m.clock() + pit_hz / 100, "a");
        if (const auto c = one_key_interrupt(m, file, psp)) print_break("a key through the keyboard tail", *c);
        m.type({"q"});
        m.run_until_exit(20);
    }
    if (!m.start("REGSPIN.COM > R.TXT")) return;
    const uint16_t spin = m.dos().current_psp();
    if (!reach(m, uint32_t(spin) << 16 | symbol("REGSPIN.COM", "regspin_loop"))) return;
    m.press_at(m.clock() + pit_hz / 100, "Ctrl-Break");
    // The break's own keyboard interrupt is the one whose tail writes.
    for (int i = 0; i < 8; ++i) {
        const auto c = one_key_interrupt(m, file, psp);
        if (!c) return;
        if (c->dos_writes) return print_break("the keyboard tail writing a break's line into the file", *c);
    }
}

// irqtone's private stack through one INT 73h with tickhorn resident, whose
// ticks come in during the tone.
row irqtone() {
    row r = start_row("IRQTONE.COM");
    machine x{"IRQTONE.COM", "RAISE73.COM", "TICKHORN.COM"};
    pc &m = *x.m;
    if (m.run_program("TICKHORN.COM", 50) != stop::program_ended) return r.ok = false, r;
    const uint16_t psp = install(m, "IRQTONE.COM", r);
    if (!r.ok) return r;
    const private_stack s("IRQTONE.COM", psp);
    s.fill(m);
    if (!m.start("RAISE73.COM")) return r.ok = false, r;
    const uint32_t entry = uint32_t(psp) << 16 | symbol("IRQTONE.COM", "Handler");
    if (reach(m, entry)) {
        const uint32_t previous = m.cpu().read32(linear(psp, uint16_t(symbol("IRQTONE.COM", "Int73"))));
        r.per_break = figures::measure_break(m, previous, waits_of("IRQTONE.COM"));
        print_break("one INT 73h", *r.per_break);
    }
    r.ok = r.per_break && r.per_break->ok && m.run_until_exit(400) == stop::program_ended;
    stack_figures(r, s, m, "one INT 73h, tickhorn's ticks during the tone");
    irqtone_wait_stack(m, psp, s);
    return r;
}

// memregs's timer handler on a phase change and on a quiet tick, then its
// private stack over two beeper cycles with tickhorn's handler in the chain.
row memregs() {
    row r = start_row("MEMREGS.COM");
    machine x{"MEMREGS.COM", "TICKHORN.COM"};
    pc &m = *x.m;
    if (m.run_program("TICKHORN.COM", 50) != stop::program_ended || !m.start("MEMREGS.COM")) return r.ok = false, r;
    const uint16_t psp = m.dos().current_psp();
    if (m.run_until_key_wait(10) != stop::key_wait) return r.ok = false, r;
    const private_stack s("MEMREGS.COM", psp);
    s.fill(m);
    const uint32_t entry = uint32_t(psp) << 16 | symbol("MEMREGS.COM", "Int08new");
    const uint32_t previous = m.cpu().read32(linear(psp, uint16_t(symbol("MEMREGS.COM", "Int08old"))));
    if (reach(m, entry)) print_cost("Int08new, a phase change", figures::measure_pass(m, previous), false);
    if (reach(m, entry)) {
        r.tick = figures::measure_pass(m, previous);
        print_cost("Int08new, a quiet tick", *r.tick);
    }
    m.run_ticks(220);
    m.type({"x"});
    r.ok = m.run_until_exit(10) == stop::program_ended;
    stack_figures(r, s, m, "two beeper cycles, tickhorn in the chain");
    return r;
}

// regsnap's private stack: a Ctrl-C that DOS meets in the report, and the
// program's own INT 23h.
row regsnap() {
    row r = start_row("REGSNAP.COM");
    machine x{"REGSNAP.COM"};
    pc &m = *x.m;
    if (!m.start("REGSNAP.COM")) return r.ok = false, r;
    const uint16_t psp = m.dos().current_psp();
    if (!reach(m, uint32_t(psp) << 16 | symbol("REGSNAP.COM", "regsnap_snapshot"))) return r.ok = false, r;
    const private_stack s("REGSNAP.COM", psp);
    s.fill(m);
    m.bios().put_key(0x2E03);  // Ctrl-C
    r.ok = m.run_until_exit(100) == stop::program_ended;
    stack_figures(r, s, m, "a Ctrl-C in the report and its own INT 23h");
    return r;
}

// HOTLOG's hot key while REGSPIN runs outside DOS (DOS free: the work runs
// from the next tick), then at the prompt (the shell waits inside DOS: the
// work runs from INT 28h).  Measured, each from its first instruction to
// the return into the code it interrupted, the previous handler left out:
// the hot key's make code through hotkey15h (INT 15h AH = 4Fh from the
// BIOS's keyboard interrupt), and the tick or the idle call that runs the
// work, with the work itself (popup_work: the DOS state switched in and
// out and the line appended) run to its return uncounted; the work apart,
// from its first instruction to its return, its INT 21h calls counted.
// Every other scan code passes hotkey15h on.
struct work_cost {
    uint64_t own = 0;  // instructions of ours, interrupts taken meanwhile left out
    unsigned dos_calls = 0, dos_writes = 0;
    bool ok = false;
};

work_cost measure_work(pc &m) {
    work_cost c;
    const uint16_t ours = m.regs().cs, back = figures::near_return(m);
    const uint32_t tick = m.vector(0x08), key = m.vector(0x09);
    for (int i = 0; i < 400000; ++i) {
        const registers r = m.regs();
        if (r.cs == ours && r.ip == back) return c.ok = true, c;
        const uint32_t at = figures::here(m);
        if (at == tick || at == key) {
            const uint32_t to = figures::return_address(m);
            if (m.run_until_address(uint16_t(to >> 16), uint16_t(to), 400) != stop::address) return c;
            continue;
        }
        const uint32_t code = linear(r.cs, r.ip);
        if (m.cpu().read8(code) == 0xCD && m.cpu().read8(code + 1) == 0x21) {
            ++c.dos_calls;
            if (r.ah() == 0x40) ++c.dos_writes;
        }
        if (m.run_instructions(1) != stop::limit) return c;
        if (r.cs == ours) ++c.own;
    }
    return c;
}

// From the hook header `hdr` (m stopped at it) to the return: the header's
// first jump stepped first, since the interrupt's own vector leads there
// and measure_break runs an entry into it to its return uncounted;
// popup_work, if called, left out of the count and measured into `work`.
std::optional<figures::break_cost> through_header(pc &m, uint16_t psp, const char *hdr, work_cost *work = nullptr) {
    const uint32_t previous = m.cpu().read32(linear(psp, uint16_t(symbol("HOTLOG.COM", hdr) + bench::hook_prev_offset)));
    if (m.run_instructions(1) != stop::limit) return std::nullopt;
    const uint16_t popup_work = uint16_t(symbol("HOTLOG.COM", "popup_work"));
    const auto run_work = [&](pc &n) {
        const work_cost w = measure_work(n);
        if (work) *work = w;
        return w.ok;
    };
    figures::break_cost c = figures::measure_break(m, previous, {popup_work}, run_work);
    if (!c.ok) return std::nullopt;
    ++c.own;  // the header's first jump
    return c;
}

void print_work(const char *what, const work_cost &w) {
    if (!w.ok) return (void)std::printf("  %s: not measured\n", what);
    std::printf("  %s: %llu instructions of ours, %u DOS calls, %u DOS writes\n", what, (unsigned long long)w.own,
                w.dos_calls, w.dos_writes);
}

// The hot key's scan codes through hotkey15h, stopped at its header each
// time: the cost of the first that passes on (Ctrl's make code) and of the
// hot key's own (L's make code, AL = 26h), which it takes.
std::optional<figures::break_cost> hot_key_codes(pc &m, uint16_t psp) {
    const uint32_t header = uint32_t(psp) << 16 | symbol("HOTLOG.COM", "hotkey15h_hdr");
    bool other_printed = false;
    for (int code = 0; code < 6; ++code) {
        if (!reach(m, header)) return std::nullopt;
        const uint8_t scan = m.regs().al();
        const auto c = through_header(m, psp, "hotkey15h_hdr");
        if (!c) return std::nullopt;
        if (scan == 0x26) {
            print_break("hotkey15h, the hot key's make code (taken out of the stream)", *c);
            return c;
        }
        if (!other_printed) print_break("hotkey15h, any other scan code (passed on)", *c);
        other_printed = true;
    }
    return std::nullopt;
}

// The hot key's make code and the call that runs the work, one figure:
// their instructions added, the deeper of their pushes.
figures::break_cost per_hot_key(const figures::break_cost &key, const figures::break_cost &work_call) {
    figures::break_cost c = key;
    c.own += work_call.own;
    c.dos_writes += work_call.dos_writes;
    c.pushed = std::max(key.pushed, work_call.pushed);
    return c;
}

row hotlog() {
    row r = start_row("HOTLOG.COM");
    machine x{"HOTLOG.COM", "PROBE.COM", "REGSPIN.COM"};
    pc &m = *x.m;
    const uint16_t psp = install(m, "HOTLOG.COM", r);
    if (!r.ok) return r;
    const private_stack s("HOTLOG.COM", psp);
    s.fill(m);
    const uint32_t tick_header = uint32_t(psp) << 16 | symbol("HOTLOG.COM", "tick08h_hdr");
    const uint32_t requests = linear(psp, uint16_t(symbol("HOTLOG.COM", "popup_requests")));
    if (reach(m, tick_header)) {
        r.tick = figures::measure_pass(m, m.cpu().read32(linear(psp, uint16_t(symbol("HOTLOG.COM", "tick08h_hdr") +
                                                                               bench::hook_prev_offset))));
        print_cost("tick08h, a tick with no request", *r.tick);
    }
    pass_on(m, "HOTLOG.COM", psp, r);
    r.ok = false;
    if (m.start("REGSPIN.COM")) {
        const uint16_t spin = m.dos().current_psp();
        if (reach(m, uint32_t(spin) << 16 | symbol("REGSPIN.COM", "regspin_loop"))) {
            m.press_at(m.clock() + pit_hz / 100, "Ctrl-Alt-L");
            const auto key = hot_key_codes(m, psp);
            work_cost work;
            std::optional<figures::break_cost> tick;
            if (key && reach(m, tick_header) && m.cpu().read8(requests) == 1) tick = through_header(m, psp, "tick08h_hdr", &work);
            if (tick) {
                print_break("tick08h, the tick that runs the work (outside popup_work)", *tick);
                print_work("popup_work, the DOS work: the state switch and one line appended", work);
                r.hot_key = per_hot_key(*key, *tick);
                r.ok = work.ok;
            }
        }
    }
    std::printf("  the hot key while a program runs outside DOS: private stack %u bytes at the deepest\n", s.used(m));
    // REGSPIN spins for good: the prompt and the unload with a fresh shell.
    machine y{"HOTLOG.COM"};
    pc &n = *y.m;
    const uint16_t psp_n = install(n, "HOTLOG.COM", r);
    const private_stack t("HOTLOG.COM", psp_n);
    t.fill(n);
    const uint32_t idle_header = uint32_t(psp_n) << 16 | symbol("HOTLOG.COM", "idle28h_hdr");
    const uint32_t requests_n = linear(psp_n, uint16_t(symbol("HOTLOG.COM", "popup_requests")));
    n.press_at(n.clock() + pit_hz / 100, "Ctrl-Alt-L");
    const auto key_n = hot_key_codes(n, psp_n);
    // The first idle call with the request waiting.
    std::optional<figures::break_cost> idle;
    for (int k = 0; key_n && k < 1000 && !idle; ++k) {
        if (!reach(n, idle_header)) break;
        if (n.cpu().read8(requests_n) == 0) {
            n.run_instructions(1);
            continue;
        }
        work_cost work;
        idle = through_header(n, psp_n, "idle28h_hdr", &work);
        if (idle) {
            print_break("idle28h, the idle call at the prompt that runs the work (outside popup_work)", *idle);
            print_work("popup_work at the prompt", work);
            print_break("per hot key at the prompt, outside the DOS work", per_hot_key(*key_n, *idle));
        }
    }
    r.ok = r.ok && idle.has_value();
    std::printf("  and the hot key at the prompt: %u bytes\n", t.used(n));
    n.run_ticks(2);
    unload(n, "HOTLOG.COM", "u");
    r.stack_used = std::max(s.used(m), t.used(n));
    r.stack_size = s.size();
    std::printf("  private stack: %u of %u bytes at the deepest (the two hot keys and the unload)\n", *r.stack_used,
                *r.stack_size);
    return r;
}

std::string cell(const std::optional<unsigned> &v) { return v ? std::to_string(*v) : "—"; }

void print_table(const std::vector<row> &rows) {
    std::printf("\n| Program | File bytes | Resident bytes | Private stack: deepest / size | "
                "Quiet tick: instructions, bytes pushed | INT 2Dh passed on | "
                "Per break (IRQTONE: per INT 73h): instructions, DOS writes, bytes pushed | "
                "Per hot key: instructions outside the DOS work, bytes pushed |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const row &r : rows) {
        std::string stack = r.stack_used ? cell(r.stack_used) + " / " + cell(r.stack_size) : "—";
        std::string tick = r.tick && r.tick->ok ? std::to_string(r.tick->own) + ", " + std::to_string(r.tick->pushed) : "—";
        std::string pass = r.pass_2dh ? std::to_string(*r.pass_2dh) : "—";
        std::string per_break = r.per_break && r.per_break->ok ? std::to_string(r.per_break->own) + ", " +
                                                                    std::to_string(r.per_break->dos_writes) + ", " +
                                                                    std::to_string(r.per_break->pushed)
                                                              : "—";
        std::string hot_key = r.hot_key && r.hot_key->ok ? std::to_string(r.hot_key->own) + ", " + std::to_string(r.hot_key->pushed) : "—";
        std::printf("| %s | %llu | %s | %s | %s | %s | %s | %s |\n", r.file.c_str(), (unsigned long long)r.bytes,
                    cell(r.resident).c_str(), stack.c_str(), tick.c_str(), pass.c_str(), per_break.c_str(),
                    hot_key.c_str());
    }
    std::printf("\nPer break: one Ctrl-Break while a program runs outside DOS, on the console (IRQTONE: one INT 73h raised by RAISE73), counted "
                "instruction by instruction from the first one the interrupt runs (the hook header's jump for BRKBELL and BRKWATCH) to the return into the "
                "interrupted program, those in the program's own code segment; the tone's wait, the previous handler and the interrupts taken meanwhile "
                "are left out. DOS writes are the INT 21h function 40h calls among them; bytes pushed the deepest "
                "use of the interrupted stack below the INT frame.\n");
    std::printf("\nPer hot key (HOTLOG): Ctrl-Alt-L while a program runs outside DOS, the instructions of ours in its make code's "
                "INT 15h (from the BIOS's keyboard interrupt) and in the tick that runs the work, each from its first instruction to "
                "the return into the code it interrupted, the previous handler and popup_work (the DOS state switch and the line "
                "appended) left out; bytes pushed the deeper of the two.\n");
}

}  // namespace

int main() {
    std::vector<row> rows;
    rows.push_back(tickhorn());
    rows.push_back(break_program("BRKBELL.COM", "int1Bh_hdr", "y", 10, false));
    break_into_a_file("BRKBELL.COM", "int1Bh_hdr");
    keyboard_tail("BRKBELL.COM");
    rows.push_back(break_program("BRKWATCH.COM", "int23h_hdr", "u", 40, true));
    keyboard_tail("BRKWATCH.COM");
    rows.push_back(irqtone());
    rows.push_back(memregs());
    rows.push_back(regsnap());
    rows.push_back(start_row("MZPEEK.EXE"));
    rows.push_back(hotlog());
    print_table(rows);
    for (const row &r : rows)
        if (!r.ok) {
            std::fprintf(stderr, "%s: a measurement did not run to its end\n", r.file.c_str());
            return 1;
        }
    return 0;
}
