// The robustness campaign: MZPEEK.EXE on the bench, with the memory guard
// on, over seeded damaged files (mz_mutate.h).  Every run must end cleanly,
// wait for its key after "Press any key...", write nowhere outside its
// memory, and print exactly what the host's model of the report says for
// that file, so that no value the file lacks is ever shown.
//
// MZPEEK_CAMPAIGN_RUNS (default 300) and MZPEEK_CAMPAIGN_FIRST (default 1)
// choose the seeds; one failing seed is rerun alone with
// MZPEEK_CAMPAIGN_FIRST=<seed> MZPEEK_CAMPAIGN_RUNS=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "bench_run.h"
#include "mz_mutate.h"
#include "mzpeek_report.h"

namespace {

uint64_t from_environment(const char *name, uint64_t fallback) {
    const char *v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// Where two transcripts part, with a little of each.
std::string first_difference(const std::string &got, const std::string &expected) {
    size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    const size_t from = at < 40 ? 0 : at - 40;
    return "at byte " + std::to_string(at) + "\n  got:      " + got.substr(from, 100) +
           "\n  expected: " + expected.substr(from, 100);
}

TEST(MzpeekCampaign, DamagedFilesEndCleanlyWithTheReportTheFileGives) {
    const uint64_t runs = from_environment("MZPEEK_CAMPAIGN_RUNS", 300);
    const uint64_t first = from_environment("MZPEEK_CAMPAIGN_FIRST", 1);
    const std::filesystem::path drive =
        std::filesystem::path(TEST_WORK_DIR) / ("campaign-" + std::to_string(first) + "-" + std::to_string(runs));
    uint64_t failed = 0;
    for (uint64_t seed = first; seed < first + runs; ++seed) {
        if (seed > first && (seed - first) % 1000 == 0)
            std::cout << "mzpeek campaign: " << seed - first << " runs done" << std::endl;
        const mz::mutation m = mz::mutate(seed);
        mz::bench_setup setup;
        setup.file = &m.file;
        const mz::bench_outcome out = mz::run_on_bench(drive, setup);
        const std::string expected = mz::crlf(mz::report(m.file));
        std::string problems = out.problems();
        if (!out.waited_for_key) problems += "no key was awaited\n";
        if (out.transcript != expected) problems += "transcript " + first_difference(out.transcript, expected) + "\n";
        if (problems.empty()) continue;
        ADD_FAILURE() << "seed " << seed << " (" << m.what << ", " << m.file.size() << " bytes):\n" << problems;
        if (++failed == 10) break;  // enough to go on
    }
    std::cout << "mzpeek campaign: seeds " << first << " to " << first + runs - 1 << ", " << failed
              << (failed == 10 ? " failed before it stopped\n" : " failed\n");
}

}  // namespace
