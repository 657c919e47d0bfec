// Figures of tickhorn, measured on the bench: the resident size, the cost of
// a quiet tick and of a tick that switches the speaker, an INT 2Dh call
// passed on, and the private stack's deepest use.  Printed, not asserted:
// run build/tests/resident/tickhorn_figures.
#include <cstdio>
#include <unistd.h>
#include <filesystem>

#include "tests/resident/figures.h"

namespace {

using namespace bench;
using figures::reach;

const std::filesystem::path dos_dir = DOS_DIR;

uint32_t symbol(const char *name) { return figures::symbol(dos_dir, "TICKHORN.COM", name); }

// Runs to the next tick's entry into int08h_hdr and measures it.
figures::handler_cost next_tick(pc &m, uint16_t psp) {
    const uint32_t header = uint32_t(psp) << 16 | symbol("int08h_hdr");
    if (!reach(m, header)) return {};
    return figures::measure_pass(m, m.cpu().read32(linear(psp, uint16_t(symbol("int08h_hdr") + 2))));
}

void print_tick(const char *what, const figures::handler_cost &c) {
    if (!c.ok) {
        std::printf("%s: not measured\n", what);
        return;
    }
    std::printf("%s: %llu instructions of ours (the header's two jumps included; the previous handler's %llu not counted), "
                "%u bytes pushed on the interrupted stack\n",
                what, (unsigned long long)c.own, (unsigned long long)c.previous, c.pushed);
}

}  // namespace

int main() {
    const auto drive = std::filesystem::temp_directory_path() / ("tickhorn-figures-" + std::to_string(::getpid()));
    std::filesystem::remove_all(drive);
    std::filesystem::create_directories(drive);
    for (const char *f : {"TICKHORN.COM", "PROBE.COM"}) std::filesystem::copy_file(dos_dir / f, drive / f);
    pc_config config;
    config.drive = drive;
    pc m(config);
    int status = 1;

    if (m.run_program("TICKHORN.COM", 50) == stop::program_ended && !m.dos().exits().empty()) {
        const program_exit tsr = m.dos().exits().back();
        const uint16_t psp = tsr.psp;
        const uint32_t bottom = symbol("private_stack"), top = symbol("private_stack_top");
        std::printf("TICKHORN.COM: %llu bytes\n", (unsigned long long)std::filesystem::file_size(dos_dir / "TICKHORN.COM"));
        std::printf("resident size: %u paragraphs, %u bytes (PSP included)\n", tsr.resident_paragraphs,
                    tsr.resident_paragraphs * 16u);
        figures::fill_stack(m, psp, bottom, top);

        // The first tick switches the tone on; the next ones are quiet.
        print_tick("tick that switches the speaker", next_tick(m, psp));
        print_tick("quiet tick", next_tick(m, psp));

        // An INT 2Dh call for another number, from the INT to the previous handler.
        const uint32_t previous2d = m.cpu().read32(linear(psp, uint16_t(symbol("int2dh_hdr") + 2)));
        if (m.start("PROBE.COM 0100")) {
            const uint16_t probe = m.dos().current_psp();
            if (reach(m, uint32_t(probe) << 16 | figures::symbol(dos_dir, "PROBE.COM", "probe_before"))) {
                const uint64_t before = m.instructions();
                if (reach(m, previous2d))
                    std::printf("INT 2Dh passed on: %llu instructions from the INT to the previous handler "
                                "(the INT and the header's two jumps included)\n",
                                (unsigned long long)(m.instructions() - before));
            }
            m.run_until_exit(50);
        }

        // Two whole cycles, then the unload: every use of the private stack.
        m.run_ticks(220);
        m.type({"u"});
        m.run_program("TICKHORN.COM", 50);
        std::printf("private stack: %u of %u bytes used at the deepest (two beeper cycles and the unload)\n",
                    figures::stack_used(m, psp, bottom, top), unsigned(top - bottom));
        status = 0;
    }
    std::filesystem::remove_all(drive);
    return status;
}
