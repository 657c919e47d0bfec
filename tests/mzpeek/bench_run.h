// One run of MZPEEK.EXE on the PC bench, with the memory guard on: the file
// under test is put at PROJ\MZPEEK.EXE on a fresh drive C:, the program runs
// until it waits for a key, gets one, and runs to its end.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "mz_file.h"

namespace mz {

struct bench_outcome {
    std::string transcript;          // standard output, as written
    std::string screen_at_key_wait;  // the screen while the program waits for its key
    std::string screen_at_end;
    bool waited_for_key = false;     // stopped at a key wait with none queued
    bool ended = false;              // the program ended (after the key, if it waited)
    int exit_code = -1;              // its exit code, once ended
    std::vector<std::string> stray_writes;
    std::vector<std::string> bench_failures;

    // Every way the run can have gone wrong other than its text: a stray
    // write, a refusal by the bench, no end.  Empty when the run was clean.
    std::string problems() const;
};

// What a run starts from besides MZPEEK.EXE itself.
struct bench_setup {
    const bytes *file = nullptr;              // put at PROJ\MZPEEK.EXE; none when null
    bool proj_folder = true;                  // PROJ exists even when there is no file
    std::vector<std::string> other_programs;  // host paths copied onto the drive
    std::vector<std::string> before;          // command lines the session runs first
};

// Runs MZPEEK.EXE with drive C: on `drive`, a folder that is emptied first.
bench_outcome run_on_bench(const std::filesystem::path &drive, const bench_setup &setup);

}  // namespace mz
