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
// programs) defined; see tools/dosbox-x/README.md.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tonecap/tonecap.h"

namespace dosbox_x {

// The runner's exit statuses (dosbox-x-run --help).
enum status : int { ok = 0, bad_arguments = 2, did_not_start = 3, died = 4, keys_left = 5, not_found = 6, timed_out = 124 };

struct result {
    int status = -1;               // the runner's exit status
    std::string command_line;      // the runner's command line, as run
    std::string errors;            // what the runner wrote to standard error
    std::string console;           // the console text of the commands
    std::string screen;            // the final text screen, one line per row
    std::filesystem::path folder;  // the run's folder; C: after the run is drive()
    bool recorded = false;

    std::filesystem::path drive() const { return folder / "c"; }
    // A file of C: after the run (name with '/' between folders); empty if
    // there is none.
    std::string file(const std::string &name) const;
    // The speaker recording (record() before go()) and its tones; a
    // recording that cannot be read throws.
    tonecap::recording speaker() const;
    std::vector<tonecap::tone> tones() const { return tonecap::find_tones(speaker()); }
    // The status, the command line and the runner's messages, for a failed
    // assertion.
    std::string describe() const;
};

class run {
public:
    // A run in the folder `name` under `work_dir`, emptied now; programs
    // by name come from `dos_dir`.
    run(const std::string &name, const std::filesystem::path &work_dir, const std::filesystem::path &dos_dir);
#if defined(DOSBOX_X_WORK_DIR) && defined(DOS_DIR)
    // The same under the test's own work folder, with the built programs.
    explicit run(const std::string &name) : run(name, DOSBOX_X_WORK_DIR, DOS_DIR) {}
#endif

    // Puts a built DOS program (a name such as "TICKHORN.COM", found among
    // the built programs) or any host file (a path with a '/') on C:, under
    // its own name or `as`.
    run &program(const std::string &name_or_path, const std::string &as = "");
    // Writes a file of the given bytes onto C:.
    run &write(const std::string &name, const std::string &bytes);
    // One command line at the DOS prompt; the commands run in order.
    run &command(const std::string &line);
    // Keys (names as dosbox-x-run --help lists them, comma-separated),
    // typed `ms` after the first command starts, or `ms` after `text`
    // appears on the console.  Key groups are typed in the order given.
    run &keys_at(unsigned ms, const std::string &keys);
    run &keys_after(const std::string &text, unsigned ms, const std::string &keys);
    // Records the speaker (result::tones()).
    run &record();
    run &timeout(unsigned seconds);  // 40 unless set
    // The processor (dosbox-x-run --cpu: "8086", "286", ...); the runner's
    // default unless set.
    run &cpu(const std::string &type);
    // The DOS date, YYYY-MM-DD (dosbox-x-run --date); 2024-03-15 unless set,
    // as on the PC bench.
    run &date(const std::string &iso);

    // Runs the emulator and waits for it.
    result go() const;

private:
    std::filesystem::path folder_, dos_dir_;
    std::vector<std::string> args_, commands_;
    bool record_ = false;
    unsigned timeout_ = 40;
};

}  // namespace dosbox_x
