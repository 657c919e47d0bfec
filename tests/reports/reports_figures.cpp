// Figures of the report programs, measured on the bench: the file sizes,
// irqtone's resident bytes, the cost of memregs's timer handler on a quiet
// tick and on a phase change, and how deep each private stack goes.
// Printed, not asserted: run build/tests/reports/reports_figures.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/resident/figures.h"

namespace {

using namespace bench;
using figures::reach;

const std::filesystem::path dos_dir = DOS_DIR;

uint32_t symbol(const char *program, const char *name) { return figures::symbol(dos_dir, program, name); }

struct machine {
    std::filesystem::path drive;
    std::unique_ptr<pc> m;
    machine() {
        drive = std::filesystem::temp_directory_path() / ("reports-figures-" + std::to_string(::getpid()));
        std::filesystem::remove_all(drive);
        std::filesystem::create_directories(drive);
        for (const char *f : {"IRQTONE.COM", "MEMREGS.COM", "REGSNAP.COM", "RAISE73.COM", "TICKHORN.COM"})
            std::filesystem::copy_file(dos_dir / f, drive / f);
        pc_config config;
        config.drive = drive;
        m = std::make_unique<pc>(config);
    }
    ~machine() { std::filesystem::remove_all(drive); }
};

struct private_stack {
    uint16_t seg;
    uint32_t bottom, top;
    void fill(pc &m) const { figures::fill_stack(m, seg, bottom, top); }
    void print(const pc &m, const char *program, const char *what) const {
        std::printf("%s private stack: %u of %u bytes used at the deepest (%s)\n", program,
                    figures::stack_used(m, seg, bottom, top), unsigned(top - bottom), what);
    }
};
private_stack stack_of(const char *program, uint16_t seg) {
    return {seg, symbol(program, "private_stack"), symbol(program, "private_stack_top")};
}

// `pushed` only where the handler stays on the interrupted stack: memregs's
// private stack lies in the segment of the stack it interrupts.
void print_cost(const char *what, const figures::handler_cost &c, bool pushed) {
    if (!c.ok) {
        std::printf("%s: not measured\n", what);
        return;
    }
    std::printf("%s: %llu instructions of ours (the previous handler's %llu not counted)", what,
                (unsigned long long)c.own, (unsigned long long)c.previous);
    if (pushed) std::printf(", %u bytes pushed on the interrupted stack", c.pushed);
    std::printf("\n");
}

// irqtone's resident size, and its private stack through one INT 73h with
// tickhorn resident, whose ticks land on that stack during the tone.
bool irqtone() {
    machine x;
    pc &m = *x.m;
    if (m.run_program("TICKHORN.COM", 50) != stop::program_ended) return false;
    if (m.run_program("IRQTONE.COM", 50) != stop::program_ended || m.dos().exits().empty()) return false;
    const program_exit e = m.dos().exits().back();
    std::printf("irqtone resident: %u paragraphs, %u bytes (PSP included)\n", e.resident_paragraphs,
                e.resident_paragraphs * 16u);
    const private_stack s = stack_of("IRQTONE.COM", e.psp);
    s.fill(m);
    if (m.run_program("RAISE73.COM", 400) != stop::program_ended) return false;
    s.print(m, "irqtone", "one INT 73h, tickhorn's ticks during the tone");
    return true;
}

// memregs's timer handler: a quiet tick and a phase change, measured from
// the vector to the previous handler and back; then its private stack over
// two beeper cycles with tickhorn's handler in the chain.
bool memregs() {
    machine x;
    pc &m = *x.m;
    if (m.run_program("TICKHORN.COM", 50) != stop::program_ended) return false;
    if (!m.start("MEMREGS.COM")) return false;
    const uint16_t psp = m.dos().current_psp();
    if (m.run_until_key_wait(10) != stop::key_wait) return false;
    const private_stack s = stack_of("MEMREGS.COM", psp);
    s.fill(m);
    const uint32_t entry = uint32_t(psp) << 16 | symbol("MEMREGS.COM", "Int08new");
    const uint32_t previous = m.cpu().read32(linear(psp, uint16_t(symbol("MEMREGS.COM", "Int08old"))));
    if (!reach(m, entry)) return false;
    print_cost("memregs Int08new, phase change", figures::measure_pass(m, previous), false);
    if (!reach(m, entry)) return false;
    print_cost("memregs Int08new, quiet tick", figures::measure_pass(m, previous), true);
    m.run_ticks(220);
    m.type({"x"});
    if (m.run_until_exit(10) != stop::program_ended) return false;
    s.print(m, "memregs", "two beeper cycles, tickhorn in the chain");
    return true;
}

// regsnap's private stack: its own INT 23h and one raised by DOS on a
// Ctrl-C in the report.
bool regsnap() {
    machine x;
    pc &m = *x.m;
    if (!m.start("REGSNAP.COM")) return false;
    const uint16_t psp = m.dos().current_psp();
    if (!reach(m, uint32_t(psp) << 16 | symbol("REGSNAP.COM", "regsnap_snapshot"))) return false;
    const private_stack s = stack_of("REGSNAP.COM", psp);
    s.fill(m);
    m.bios().put_key(0x2E03);
    if (m.run_until_exit(100) != stop::program_ended) return false;
    s.print(m, "regsnap", "a Ctrl-C in the report and its own INT 23h");
    return true;
}

}  // namespace

int main() {
    for (const char *f : {"IRQTONE.COM", "MEMREGS.COM", "REGSNAP.COM"})
        std::printf("%s: %llu bytes\n", f, (unsigned long long)std::filesystem::file_size(dos_dir / f));
    bool ok = irqtone();
    ok = memregs() && ok;
    ok = regsnap() && ok;
    return ok ? 0 : 1;
}
