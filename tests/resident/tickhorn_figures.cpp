// Figures of tickhorn, measured on the bench: the resident size, the
// instructions of a quiet tick in int08h and of an INT 2Dh call passed on.
// Printed, not asserted: run build/tests/resident/tickhorn_figures.
#include <cstdio>
#include <filesystem>

#include "bench/elf_symbols.h"
#include "bench/pc.h"

namespace {

using namespace bench;

const std::filesystem::path dos_dir = DOS_DIR;

uint32_t symbol(const char *program, const char *name) {
    elf_symbols syms(dos_dir / "elf" / (std::string(program) + ".elf"));
    auto v = syms.find(name);
    if (!v) {
        std::fprintf(stderr, "%s has no symbol %s\n", program, name);
        std::exit(1);
    }
    return *v;
}

// The far return address on top of the stack (IP, then CS).
std::pair<uint16_t, uint16_t> return_address(pc &m) {
    const registers r = m.regs();
    const uint32_t top = linear(r.ss, r.sp());
    return {m.cpu().read16(top + 2), m.cpu().read16(top)};
}

bool reach(pc &m, uint16_t seg, uint16_t off) {
    const stop s = m.run_until_address(seg, off, 200);
    if (s != stop::address) std::fprintf(stderr, "did not reach %04X:%04X: %s\n", seg, off, to_string(s));
    return s == stop::address;
}

}  // namespace

int main() {
    const auto drive = std::filesystem::temp_directory_path() / "tickhorn-figures";
    std::filesystem::remove_all(drive);
    std::filesystem::create_directories(drive);
    for (const char *f : {"TICKHORN.COM", "PROBE.COM"})
        std::filesystem::copy_file(dos_dir / f, drive / f);
    pc_config config;
    config.drive = drive;
    pc m(config);

    if (m.run_program("TICKHORN.COM", 50) != stop::program_ended || m.dos().exits().empty()) return 1;
    const program_exit &tsr = m.dos().exits().back();
    std::printf("tickhorn resident size: %u paragraphs, %u bytes (PSP included)\n", tsr.resident_paragraphs,
                tsr.resident_paragraphs * 16u);

    // A quiet tick: a few ticks into the tone phase, no speaker change.
    m.run_ticks(5);
    const uint16_t psp = tsr.psp;
    const uint32_t header = symbol("TICKHORN.COM", "int08h_hdr");
    if (!reach(m, psp, uint16_t(header))) return 1;
    const uint64_t entered = m.instructions();
    const auto interrupted = return_address(m);
    const uint32_t previous = m.cpu().read32(linear(psp, uint16_t(header + 2)));
    if (!reach(m, uint16_t(previous >> 16), uint16_t(previous))) return 1;
    const uint64_t at_previous = m.instructions();
    const auto back = return_address(m);
    if (!reach(m, back.first, back.second)) return 1;
    const uint64_t returned = m.instructions();
    if (!reach(m, interrupted.first, interrupted.second)) return 1;
    const uint64_t done = m.instructions();
    std::printf("int08h on a quiet tick: %llu instructions (header and handler, not counting the previous handler's %llu)\n",
                (unsigned long long)((at_previous - entered) + (done - returned)),
                (unsigned long long)(returned - at_previous));

    // An INT 2Dh call for another number, from the INT to the previous handler.
    const uint32_t previous2d = m.cpu().read32(linear(psp, uint16_t(symbol("TICKHORN.COM", "int2dh_hdr") + 2)));
    if (!m.start("PROBE.COM 0100")) return 1;
    const uint16_t probe = m.dos().current_psp();
    if (!reach(m, probe, uint16_t(symbol("PROBE.COM", "probe_before")))) return 1;
    const uint64_t before = m.instructions();
    if (!reach(m, uint16_t(previous2d >> 16), uint16_t(previous2d))) return 1;
    std::printf("INT 2Dh passed on: %llu instructions from the INT to the previous handler (the INT and the header's two jumps included)\n",
                (unsigned long long)(m.instructions() - before));
    std::filesystem::remove_all(drive);
    return 0;
}
