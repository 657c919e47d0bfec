// MZPEEK.EXE in a real DOS (dosbox): the worked example byte for byte, the
// missing file, and a sample of the campaign's damaged files against the
// host's model of the report.  The same cases run on the bench; agreeing
// here keeps the bench from drifting into a DOS of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mz_mutate.h"
#include "mzpeek_report.h"
#include "tests/support/text_files.h"

namespace {

namespace fs = std::filesystem;

void write_bytes(const fs::path &path, const mz::bytes &data) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write((const char *)data.data(), (std::streamsize)data.size());
}

// Runs MZPEEK.EXE once in each folder Cn of a fresh drive C:, folder n
// holding files[n] as PROJ\MZPEEK.EXE (none for an empty optional), and
// returns what each run wrote to standard output.  One key file answers
// every "Press any key...".
std::vector<std::string> run_in_dosbox(const std::string &name, const std::vector<const mz::bytes *> &files) {
    const fs::path drive = fs::path(TEST_WORK_DIR) / name;
    fs::remove_all(drive);
    fs::create_directories(drive);
    fs::copy_file(MZPEEK_EXE, drive / "MZPEEK.EXE");
    std::ofstream(drive / "KEY.TXT") << "x";
    std::string cmd = std::string(DOSBOX_RUN) + " --out '" + drive.string() + "' --";
    for (size_t n = 0; n < files.size(); ++n) {
        const std::string folder = "C" + std::to_string(n);
        fs::create_directories(drive / folder);
        if (files[n]) write_bytes(drive / folder / "PROJ" / "MZPEEK.EXE", *files[n]);
        cmd += " 'CD " + folder + "' '..\\MZPEEK.EXE < ..\\KEY.TXT > OUT.TXT' 'CD ..'";
    }
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<std::string> out;
    for (size_t n = 0; n < files.size(); ++n) out.push_back(read_file(drive / ("C" + std::to_string(n)) / "OUT.TXT"));
    return out;
}

TEST(MzpeekInDosbox, WorkedExampleAndMissingFile) {
    const mz::bytes worked = mz::worked_example();
    const auto out = run_in_dosbox("dosbox_fixed", {&worked, nullptr});
    EXPECT_EQ(out[0], read_file(EXPECTED_DIR "/worked-example.txt"));
    EXPECT_EQ(out[1], "File proj\\mzpeek.exe not found\r\n");
}

// Seeds from the start of the campaign's range: the bench runs these and
// thousands more, so a difference here points at the bench or at the model.
TEST(MzpeekInDosbox, DamagedFilesMatchTheModel) {
    constexpr uint64_t first_seed = 1, seeds = 40;
    std::vector<mz::mutation> cases;
    for (uint64_t s = first_seed; s < first_seed + seeds; ++s) cases.push_back(mz::mutate(s));
    std::vector<const mz::bytes *> files;
    for (const auto &m : cases) files.push_back(&m.file);
    const auto out = run_in_dosbox("dosbox_damaged", files);
    for (size_t n = 0; n < cases.size(); ++n)
        EXPECT_EQ(out[n], mz::crlf(mz::report(cases[n].file))) << "seed " << first_seed + n << ": " << cases[n].what;
}

}  // namespace
