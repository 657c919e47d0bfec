#include "bench_run.h"

#include <fstream>

#include "bench/pc.h"

namespace mz {

namespace fs = std::filesystem;

namespace {

// Enough for the longest table the tests build (5000 entries) many times
// over; a run that needs more than this has hung.
constexpr uint64_t max_ticks = 20000;
constexpr uint64_t slice_ticks = 10;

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
    out.transcript = machine.transcript().substr(earlier_output);
    out.screen_at_end = machine.screen_text();
    if (machine.guard())
        for (const auto &w : machine.guard()->strays()) out.stray_writes.push_back(w.describe());
    out.bench_failures = machine.failures();
    return out;
}

}  // namespace mz
