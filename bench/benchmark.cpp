// bench_speed: how fast the bench runs, in virtual seconds per wall second
// and guest instructions per second.  Prints figures; asserts nothing.
//   (a) idle: a program waits for a key with a tick handler hooked
//   (b) busy: a program spends 20 s in delay(), polling timer channel 0
// Each case runs without and with the memory-write guard.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/pc.h"

namespace fs = std::filesystem;
using namespace bench;

namespace {

struct figures {
    double virtual_s, wall_s;
    uint64_t instructions;
};

template <class F>
figures measure(pc &m, F run) {
    const uint64_t clock0 = m.clock(), instr0 = m.instructions();
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const auto t1 = std::chrono::steady_clock::now();
    return {double(m.clock() - clock0) / double(pit_hz), std::chrono::duration<double>(t1 - t0).count(),
            m.instructions() - instr0};
}

void report(const char *name, bool guard, const figures &f) {
    std::printf("%-34s guard %-3s  %8.1f virtual s in %7.3f wall s  = %9.1f x real time  %12llu instr  %6.2f M instr/s\n",
                name, guard ? "on" : "off", f.virtual_s, f.wall_s, f.virtual_s / f.wall_s,
                (unsigned long long)f.instructions, double(f.instructions) / f.wall_s / 1e6);
}

pc_config config_for(const fs::path &drive, bool guard) {
    pc_config c;
    c.drive = drive;
    c.guard = guard;
    return c;
}

}  // namespace

int main(int argc, char **argv) {
    const fs::path dos_dir = argc > 1 ? argv[1] : BENCH_DOS_DIR;
    const fs::path drive = fs::temp_directory_path() / "bench_speed_drive";
    fs::remove_all(drive);
    fs::create_directories(drive);
    for (const char *f : {"TICKWAIT.COM", "BUSY.COM"}) {
        if (!fs::exists(dos_dir / f)) {
            std::fprintf(stderr, "bench_speed: %s not found in %s\n", f, dos_dir.c_str());
            return 2;
        }
        fs::copy_file(dos_dir / f, drive / f, fs::copy_options::overwrite_existing);
    }
    std::printf("bench_speed: %llu timer clocks per instruction (%.0f instructions per virtual second)\n",
                (unsigned long long)pc_config{}.clocks_per_instruction,
                double(pit_hz) / double(pc_config{}.clocks_per_instruction));
    int status = 0;
    for (bool guard : {false, true}) {
        {
            pc m(config_for(drive, guard));
            m.start("TICKWAIT.COM");
            const uint64_t ten_minutes = 600 * pit_hz / pc::clocks_per_tick;
            const figures f = measure(m, [&] { m.run_ticks(ten_minutes); });
            report("(a) idle at a key prompt, tick hook", guard, f);
            if (!m.failures().empty() || m.at_prompt()) status = 1;
        }
        {
            pc m(config_for(drive, guard));
            stop s = stop::limit;
            const figures f = measure(m, [&] { s = m.run_program("BUSY.COM", 18 * 60); });
            report("(b) busy in delay(20000)", guard, f);
            if (s != stop::program_ended) status = 1;
        }
    }
    if (status) std::fprintf(stderr, "bench_speed: a run did not go as planned\n");
    fs::remove_all(drive);
    return status;
}
