// Tests in DOSBox-X: one run of tools/dosbox-x/dosbox-x-run, set up step by
// step and read back as a result.
//
//   dosbox_x::run r("tickhorn");              // its own folder, emptied
//   r.program("TICKHORN.COM").command("TICKHORN.COM")
//    .keys_after("[U]nload or terminate?", 200, "u").command("TICKHORN.COM")
//    .record();
//   const dosbox_x::result out = r.go();
//   ASSERT_EQ(out.status, 0) << out.describe();
//   EXPECT_EQ(out.console, "...");           // also out.screen, out.file("X.TXT"), out.tones()
//
// A test built with the CMake function dosbox_x_test() (tools/CMakeLists.txt)
// has DOSBOX_X_WORK_DIR (its folder in the build) and DOS_DIR (the built DOS
// programs) defined; see tools/dosbox-x/README.md.  What the FreeDOS helper
// shares with this one is in tools/runner-common/runner_process.h.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "runner-common/runner_process.h"
#include "tonecap/tonecap.h"

namespace dosbox_x {

// The runner's exit statuses (dosbox-x-run --help).
using namespace runner_process::statuses;

// status, command_line, errors; console (the console text of the commands),
// screen (the final text screen, one line per row), folder (the run's; C:
// after the run is drive()).
struct result : runner_process::outcome {
    std::filesystem::path drive() const { return folder / "c"; }
    // A file of C: after the run (name with '/' between folders); empty if
    // there is none.
    std::string file(const std::string &name) const { return runner_process::read_all(drive() / name); }
    // The speaker recording (record() before go()) and its tones; a
    // recording that cannot be read throws.
    tonecap::recording speaker() const { return runner_process::speaker(*this, "dosbox_x"); }
    std::vector<tonecap::tone> tones() const { return tonecap::find_tones(speaker()); }
    // The status, the command line and the runner's messages, for a failed
    // assertion.
    std::string describe() const { return runner_process::describe(*this, "dosbox-x-run"); }
};

// program(), write(), command(), keys_at(), keys_after(), record(),
// timeout() (40 s unless set) and date() as runner_process::setup has them,
// on drive C:; keys_after() waits for its text on the console (or on the
// screen, in the line a program is still writing).
class run : public runner_process::setup<run> {
public:
    // A run in the folder `name` under `work_dir`, emptied now; programs
    // by name come from `dos_dir`.
    run(const std::string &name, const std::filesystem::path &work_dir, const std::filesystem::path &dos_dir)
        : setup(work_dir / name, dos_dir, "c", 40) {}
#if defined(DOSBOX_X_WORK_DIR) && defined(DOS_DIR)
    // The same under the test's own work folder, with the built programs.
    explicit run(const std::string &name) : run(name, DOSBOX_X_WORK_DIR, DOS_DIR) {}
#endif

    // The processor (dosbox-x-run --cpu: "8086", "286", ...); the runner's
    // default unless set.
    run &cpu(const std::string &type) { return add({"--cpu", type}); }

    // Runs the emulator and waits for it.
    result go() const;
};

}  // namespace dosbox_x
