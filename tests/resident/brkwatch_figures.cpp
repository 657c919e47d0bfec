// Figures of brkwatch, measured on the bench: the file and resident sizes,
// int8h's instructions per tick and the bytes it pushes on the interrupted
// stack, and the private stack's deepest use over breaks through DOS and
// with DOS busy, and the unload.  Printed, not asserted: run
// build/tests/resident/brkwatch_figures.
#include <cstdio>
#include <unistd.h>
#include <filesystem>

#include "tests/resident/figures.h"

namespace {

using namespace bench;

const std::filesystem::path dos_dir = DOS_DIR;
const char *const program = "BRKWATCH.COM";

uint32_t symbol(const char *name) { return figures::symbol(dos_dir, program, name); }

// Presses Ctrl-Break and lets the handler run to its end.
bool one_break(pc &m, uint16_t psp) {
    m.press_at(m.clock() + pit_hz / 100, "Ctrl-Break");
    if (!figures::reach(m, uint32_t(psp) << 16 | symbol("int23h"))) return false;
    return m.run_ticks(40) == stop::limit;
}

}  // namespace

int main() {
    const auto drive = std::filesystem::temp_directory_path() / ("brkwatch-figures-" + std::to_string(::getpid()));
    std::filesystem::remove_all(drive);
    std::filesystem::create_directories(drive);
    for (const char *f : {program, "KEYS.COM"}) std::filesystem::copy_file(dos_dir / f, drive / f);
    pc_config config;
    config.drive = drive;
    pc m(config);
    int status = 1;

    if (m.run_program(program, 50) == stop::program_ended && !m.dos().exits().empty()) {
        const program_exit tsr = m.dos().exits().back();
        const uint16_t psp = tsr.psp;
        const uint32_t bottom = symbol("private_stack"), top = symbol("private_stack_top");
        std::printf("%s: %llu bytes\n", program, (unsigned long long)std::filesystem::file_size(dos_dir / program));
        std::printf("resident size: %u paragraphs, %u bytes (PSP included)\n", tsr.resident_paragraphs,
                    tsr.resident_paragraphs * 16u);
        figures::fill_stack(m, psp, bottom, top);

        // A tick while Armed: int8h, straight from the vector, to prev8.
        bool ok = figures::reach(m, uint32_t(psp) << 16 | symbol("int8h"));
        if (ok) {
            const figures::handler_cost c = figures::measure_pass(m, m.cpu().read32(linear(psp, uint16_t(symbol("prev8")))));
            ok = c.ok;
            if (ok)
                std::printf("int8h per tick: %llu instructions of ours (the previous handler's %llu not counted), "
                            "%u bytes pushed on the interrupted stack\n",
                            (unsigned long long)c.own, (unsigned long long)c.previous, c.pushed);
        }
        if (ok) {
            std::printf("a break at the DOS prompt (sleep and date through DOS):\n");
            ok = one_break(m, psp);
        }
        if (ok)
            std::printf("  private stack: %u bytes used at the deepest so far\n", figures::stack_used(m, psp, bottom, top));
        if (ok && m.start("KEYS.COM") && m.run_until_key_wait(10) == stop::key_wait) {
            std::printf("a break while DOS is busy (timer wait, date from the clock, line through the BIOS):\n");
            ok = one_break(m, psp);
            std::printf("  private stack: %u bytes used at the deepest so far\n", figures::stack_used(m, psp, bottom, top));
            m.type({"q"});
            m.run_until_exit(20);
        }
        m.type({"u"});
        m.run_program(program, 50);
        if (ok)
            std::printf("private stack: %u of %u bytes used at the deepest (both breaks and the unload)\n",
                        figures::stack_used(m, psp, bottom, top), unsigned(top - bottom));
        status = ok ? 0 : 1;
    }
    std::filesystem::remove_all(drive);
    return status;
}
