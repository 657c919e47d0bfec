// The long soak: 100,000 ticks in each install order, with its counts and
// wall time.  cmake --build build --target soak_long
#include <chrono>
#include <cstdio>
#include <unistd.h>

#include "soak_scenario.h"

int main(int argc, char **argv) {
    const uint64_t ticks = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000;
    int status = 0;
    for (auto o : {soak::order::tickhorn_first, soak::order::brkbell_first}) {
        const char *name = o == soak::order::tickhorn_first ? "tickhorn first" : "brkbell first";
        const auto drive = std::filesystem::temp_directory_path() / ("soak-long-" + std::to_string(::getpid()));
        const auto t0 = std::chrono::steady_clock::now();
        soak::scenario s(DOS_DIR, drive);
        const soak::result r = s.run(o, ticks, o == soak::order::tickhorn_first ? 1001 : 1002);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("%s: %llu ticks, %llu breaks, %llu installation checks (%llu answered), %llu nested ticks, "
                    "%llu INT 73h, %llu instructions, %llu rounds of the check, %u changes seen; %.1f s wall\n",
                    name, (unsigned long long)r.n.ticks, (unsigned long long)r.n.breaks,
                    (unsigned long long)r.n.queries, (unsigned long long)r.n.queries_answered,
                    (unsigned long long)r.n.nested_ticks, (unsigned long long)r.n.irq73,
                    (unsigned long long)r.n.instructions, (unsigned long long)r.n.rounds, r.n.changes_seen, wall);
        for (const auto &p : r.problems) std::printf("  problem: %s\n", p.c_str());
        if (!r.problems.empty()) status = 1;
        std::filesystem::remove_all(drive);
    }
    return status;
}
