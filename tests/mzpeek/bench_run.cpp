#include "bench_run.h"

#include <cstdio>
#include <fstream>
#include <optional>

#include "tests/support/elf_symbols.h"
#include "bench/pc.h"

namespace mz {

namespace fs = std::filesystem;

namespace {

// Enough for the longest table the tests build (5000 entries) many times
// over; a run that needs more than this has hung.
constexpr uint64_t max_ticks = 20000;
constexpr uint64_t slice_ticks = 10;

// Conventional memory, where DOS gives out blocks.
constexpr uint32_t conventional_end = 0xA0000;

std::vector<uint8_t> conventional_memory(bench::pc &machine) {
    std::vector<uint8_t> mem(conventional_end);
    machine.cpu().read(0, mem.data(), mem.size());
    return mem;
}

// Where the program's memory ends, known from the moment it is loaded: its
// PSP is the block that bears its name and owns itself, and it keeps the
// paragraphs that its linker script counted (__mem_paras), the stack at the
// top.  The MCB of the free block after it takes one more paragraph.
std::optional<uint32_t> end_of_program_memory(const bench::pc &machine) {
    static const auto paragraphs = test_support::elf_symbols(MZPEEK_ELF).find("__mem_paras");
    if (!paragraphs) return std::nullopt;
    for (const auto &b : machine.dos().memory().chain())
        if (b.owner == b.segment && b.name == "MZPEEK") return ((uint32_t)b.segment + *paragraphs + 1) * 16;
    return std::nullopt;
}

// The guard sees the program's own stores; a read that DOS makes into the
// program's buffer is done from the host side, out of its sight.  A table
// read past the end of segs would land above the program's block, so that
// memory must still hold what it held when the program was loaded.
std::optional<std::string> change_above(uint32_t from, const std::vector<uint8_t> &before,
                                        const std::vector<uint8_t> &after) {
    for (uint32_t a = from; a < conventional_end; ++a) {
        if (before[a] == after[a]) continue;
        char where[80];
        std::snprintf(where, sizeof where, "memory above the program's own changed, first at %05X", a);
        return where;
    }
    return std::nullopt;
}

void write_bytes(const fs::path &path, const bytes &data) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write((const char *)data.data(), (std::streamsize)data.size());
}

}  // namespace

std::string bench_outcome::problems() const {
    std::string out;
    for (const auto &s : stray_writes) out += "stray write: " + s + "\n";
    for (const auto &f : bench_failures) out += "bench: " + f + "\n";
    if (!ended) out += "the program did not end\n";
    return out;
}

bench_outcome run_on_bench(const fs::path &drive, const bench_setup &setup) {
    fs::remove_all(drive);
    fs::create_directories(drive);
    fs::copy_file(MZPEEK_EXE, drive / "MZPEEK.EXE");
    for (const auto &program : setup.other_programs) fs::copy_file(program, drive / fs::path(program).filename());
    if (setup.proj_folder) fs::create_directories(drive / "PROJ");
    if (setup.file) write_bytes(drive / "PROJ" / "MZPEEK.EXE", *setup.file);

    bench::pc_config config;
    config.drive = drive;
    config.guard = true;
    bench::pc machine(config);
    bench_outcome out;
    for (const auto &command : setup.before) machine.run_program(command, max_ticks);
    const size_t earlier_output = machine.transcript().size();

    if (!machine.start("MZPEEK.EXE")) {
        out.bench_failures = machine.failures();
        return out;
    }
    const std::vector<uint8_t> memory_at_start = conventional_memory(machine);
    const std::optional<uint32_t> block_end = end_of_program_memory(machine);
    if (!block_end) out.bench_failures.push_back("MZPEEK.EXE has no memory block of its own");
    // Runs in slices so that an end without a key wait is seen at once.
    const size_t exits_before = machine.dos().exits().size();
    bench::stop s = bench::stop::limit;
    for (uint64_t t = 0; t < max_ticks && s == bench::stop::limit; t += slice_ticks) {
        s = machine.run_until_key_wait(slice_ticks);
        if (machine.dos().exits().size() > exits_before) s = bench::stop::program_ended;
    }
    if (s == bench::stop::key_wait) {
        out.waited_for_key = true;
        out.screen_at_key_wait = machine.screen_text();
        machine.type({"x"});
        s = machine.run_until_exit(max_ticks);
    }
    out.ended = s == bench::stop::program_ended;
    if (out.ended) out.exit_code = machine.dos().exits().back().code;
    out.transcript = machine.transcript().substr(earlier_output);
    out.screen_at_end = machine.screen_text();
    if (machine.guard())
        for (const auto &w : machine.guard()->strays()) out.stray_writes.push_back(w.describe());
    if (block_end) {
        if (const auto change = change_above(*block_end, memory_at_start, conventional_memory(machine)))
            out.stray_writes.push_back(*change);
    }
    for (const auto &f : machine.failures()) out.bench_failures.push_back(f);
    return out;
}

}  // namespace mz
