// Tests in FreeDOS under QEMU: one run of tools/freedos/freedos-run, set up
// step by step and read back as a result.
//
//   freedos::run r("tickhorn");               // its own folder, emptied
//   r.program("TICKHORN.COM").program("WAITSEC.COM")
//    .command("TICKHORN.COM").command("WAITSEC.COM 7");
//   const freedos::result out = r.go();
//   ASSERT_EQ(out.status, freedos::ok) << out.describe();
//   EXPECT_EQ(out.tones()[0].length_ticks, ...);  // also out.console, out.screen, out.commands
//
// A test built with the CMake function freedos_test() (tools/CMakeLists.txt)
// has FREEDOS_WORK_DIR (its folder in the build) and DOS_DIR (the built DOS
// programs) defined; its tests are skipped, each with the line that says
// how to get one, when there is no FreeDOS boot floppy (freedos_test.h).
// See tools/freedos/README.md.  What the DOSBox-X helper shares with this
// one is in tools/runner-common/runner_process.h.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runner-common/runner_process.h"
#include "tonecap/tonecap.h"

namespace freedos {

// The runner's exit statuses (freedos-run --help).
using namespace runner_process::statuses;

// The boot floppy the runner uses: $FREEDOS_IMAGE.  missing_image() is
// empty when that names a file, else the line a test skips with.
std::string image();
std::string missing_image();

// A tone of the PC speaker from QEMU's trace of the port writes, in the
// machine's time from the first command's start: milliseconds, and ticks of
// timer channel 0 (passes of it: IRQ 0's rising edges).
struct tone {
    double start_ms = 0, length_ms = 0;
    double start_tick = 0, length_ticks = 0;
    unsigned divisor = 0;   // timer channel 2's count (0 stands for 65536)
    double frequency_hz = 0;
};

// How one command ended.
struct command_end {
    std::string line;      // the command as given
    bool ended = false;    // it returned (FDMARK$.COM after it ran)
    bool found = true;     // false: FreeCOM said "Bad command or filename"
    int exit_code = -1;    // its ERRORLEVEL, when it ended and was found
};

// status, command_line, errors; console (each command's text, one after
// another), screen (the final text screen, one line per row), folder (the
// run's; B: after the run is drive()).
struct result : runner_process::outcome {
    std::vector<command_end> commands;

    std::filesystem::path drive() const { return folder / "b"; }
    // A file of B: after the run (name with '/' between folders); empty if
    // there is none.
    std::string file(const std::string &name) const { return runner_process::read_all(drive() / name); }
    // The speaker's tones from the trace (every run has them).
    std::vector<tone> tones() const;
    // The machine's memory as the run ended, from `address` on, as asked
    // for with run::memory(); empty if it was not read.
    std::string memory(uint32_t address) const;
    // The speaker as QEMU recorded it (record() before go()); a recording
    // that cannot be read throws.
    tonecap::recording speaker() const { return runner_process::speaker(*this, "freedos"); }
    // The status, the command line and the runner's messages, for a failed
    // assertion.
    std::string describe() const { return runner_process::describe(*this, "freedos-run"); }
};

// program(), write(), command(), keys_at(), keys_after(), record(),
// timeout() (60 s unless set) and date() as runner_process::setup has them,
// on drive B: (names are DOS 8.3 names); keys_after() waits for its text to
// show on the screen.
class run : public runner_process::setup<run> {
public:
    // A run in the folder `name` under `work_dir`, emptied now; programs
    // by name come from `dos_dir`.
    run(const std::string &name, const std::filesystem::path &work_dir, const std::filesystem::path &dos_dir)
        : setup(work_dir / name, dos_dir, "b", 60) {}
#if defined(FREEDOS_WORK_DIR) && defined(DOS_DIR)
    // The same under the test's own work folder, with the built programs.
    explicit run(const std::string &name) : run(name, FREEDOS_WORK_DIR, DOS_DIR) {}
#endif

    // After the last command, at FreeCOM's prompt: keys `ms` after the
    // prompt shows or after the group before; the run then ends when the
    // screen has settled (settle(), 500 ms), after `text` showed (until())
    // if given.
    run &prompt_keys(unsigned ms, const std::string &keys);
    run &until(const std::string &text);
    run &settle(unsigned ms);
    // Reads `bytes` of the machine's memory from physical `address` as the
    // run ends (result::memory()).
    run &memory(uint32_t address, uint32_t bytes);
    // Any other option of the runner, with its values.
    run &option(const std::vector<std::string> &args) { return add(args); }

    // Runs the machine and waits for it.
    result go() const;
};

}  // namespace freedos
