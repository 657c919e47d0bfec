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
// See tools/freedos/README.md.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tonecap/tonecap.h"

namespace freedos {

// The runner's exit statuses (freedos-run --help).
enum status : int {
    ok = 0,
    bad_arguments = 2,
    did_not_start = 3,
    died = 4,
    keys_left = 5,
    not_found = 6,
    timed_out = 124
};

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

struct result {
    int status = -1;               // the runner's exit status
    std::string command_line;      // the runner's command line, as run
    std::string errors;            // what the runner wrote to standard error
    std::string console;           // each command's text, one after another
    std::string screen;            // the final text screen, one line per row
    std::vector<command_end> commands;
    std::filesystem::path folder;  // the run's folder; B: after the run is drive()
    bool recorded = false;

    std::filesystem::path drive() const { return folder / "b"; }
    // A file of B: after the run (name with '/' between folders); empty if
    // there is none.
    std::string file(const std::string &name) const;
    // The speaker's tones from the trace (every run has them).
    std::vector<tone> tones() const;
    // The machine's memory as the run ended, from `address` on, as asked
    // for with run::memory(); empty if it was not read.
    std::string memory(uint32_t address) const;
    // The speaker as QEMU recorded it (record() before go()); a recording
    // that cannot be read throws.
    tonecap::recording speaker() const;
    // The status, the command line and the runner's messages, for a failed
    // assertion.
    std::string describe() const;
};

class run {
public:
    // A run in the folder `name` under `work_dir`, emptied now; programs
    // by name come from `dos_dir`.
    run(const std::string &name, const std::filesystem::path &work_dir, const std::filesystem::path &dos_dir);
#if defined(FREEDOS_WORK_DIR) && defined(DOS_DIR)
    // The same under the test's own work folder, with the built programs.
    explicit run(const std::string &name) : run(name, FREEDOS_WORK_DIR, DOS_DIR) {}
#endif

    // Puts a built DOS program (a name such as "TICKHORN.COM", found among
    // the built programs) or any host file (a path with a '/') on B:, under
    // its own name or `as` (a DOS 8.3 name, folders with '/').
    run &program(const std::string &name_or_path, const std::string &as = "");
    // Writes a file of the given bytes onto B:.
    run &write(const std::string &name, const std::string &bytes);
    // One command line at the DOS prompt; the commands run in order.
    run &command(const std::string &line);
    // Keys (names as freedos-run --help lists them, comma-separated),
    // typed `ms` after the first command starts, or `ms` after `text`
    // shows on the screen.  Key groups are typed in the order given.
    run &keys_at(unsigned ms, const std::string &keys);
    run &keys_after(const std::string &text, unsigned ms, const std::string &keys);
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
    // Also records the speaker as a WAV file (result::speaker()).
    run &record();
    run &timeout(unsigned seconds);  // 60 unless set
    // The machine's date, YYYY-MM-DD (freedos-run --date); 2024-03-15
    // unless set, as on the PC bench.
    run &date(const std::string &iso);
    // Any other option of the runner, with its values.
    run &option(const std::vector<std::string> &args);

    // Runs the machine and waits for it.
    result go() const;

private:
    std::filesystem::path folder_, dos_dir_;
    std::vector<std::string> args_, commands_;
    bool record_ = false;
    unsigned timeout_ = 60;
};

}  // namespace freedos
