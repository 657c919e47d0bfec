// What the C++ helpers of the runners share (tools/dosbox-x/dosbox_x.h,
// tools/freedos/freedos.h): a run set up step by step in a folder of its
// own, with the drive of files it starts from; the runner started on it as a
// child process; and what came out of it read back from the files it wrote
// into that folder (console.txt, screen.txt, stderr.txt, speaker.wav).
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tonecap/tonecap.h"

namespace runner_process {

// A file's bytes; empty if there is none.
std::string read_all(const std::filesystem::path &path);
// `s` as one word for sh, in single quotes.
std::string quoted(const std::string &s);

// The runners' exit statuses, the same for both (their --help); each
// helper's namespace takes them in (dosbox_x::ok, freedos::keys_left).
namespace statuses {
enum status : int { ok = 0, bad_arguments = 2, did_not_start = 3, died = 4, keys_left = 5, not_found = 6, timed_out = 124 };
}

// What every run gives back.
struct outcome {
    int status = -1;               // the runner's exit status
    std::string command_line;      // the runner's command line, as run
    std::string errors;            // what the runner wrote to standard error
    std::string console;           // the console text of the commands
    std::string screen;            // the final text screen, one line per row
    std::filesystem::path folder;  // the run's folder
    bool recorded = false;         // the speaker was recorded (folder/speaker.wav)
};

// The speaker recording of a run; `who` begins the message of what it
// throws: std::logic_error for a run that did not record, std::runtime_error
// for a recording that cannot be read.
tonecap::recording speaker(const outcome &r, const std::string &who);
// The status, the command line and the runner's messages, for a failed
// assertion; `runner` names it.
std::string describe(const outcome &r, const std::string &runner);

// Runs argv (the runner and its arguments) with no standard input and its
// standard error into folder/stderr.txt, and waits for it; the outcome has
// its status and messages, and folder/console.txt and folder/screen.txt.
outcome run_runner(const std::vector<std::string> &argv, const std::filesystem::path &folder, bool recorded);

// A run set up step by step: the steps both runners take, each returning the
// run (a Run, which derives from setup<Run>) for the next.
template <class Run>
class setup {
public:
    // Puts a built DOS program (a name without a '/', found among the built
    // programs) or any host file (a path with a '/') on the drive, under its
    // own name or `as` (folders with '/').  A missing file is left to the
    // runner, which reports it by name.
    Run &program(const std::string &name_or_path, const std::string &as = "") {
        namespace fs = std::filesystem;
        const fs::path from = name_or_path.find('/') == std::string::npos ? dos_dir_ / name_or_path : fs::path(name_or_path);
        const fs::path to = drive_ / (as.empty() ? from.filename().string() : as);
        fs::create_directories(to.parent_path());
        std::error_code ec;
        if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) add({"--file", from});
        return self();
    }
    // Writes a file of the given bytes onto the drive.
    Run &write(const std::string &name, const std::string &bytes) {
        const std::filesystem::path to = drive_ / name;
        std::filesystem::create_directories(to.parent_path());
        std::ofstream(to, std::ios::binary) << bytes;
        return self();
    }
    // One command line at the DOS prompt; the commands run in order.
    Run &command(const std::string &line) {
        commands_.push_back(line);
        return self();
    }
    // Keys (names as the runner's --help lists them, comma-separated), typed
    // `ms` after the first command starts, or `ms` after `text` came.  Key
    // groups are typed in the order given.
    Run &keys_at(unsigned ms, const std::string &keys) { return add({"--keys", std::to_string(ms) + ":" + keys}); }
    Run &keys_after(const std::string &text, unsigned ms, const std::string &keys) {
        return add({"--keys-after", text, std::to_string(ms) + ":" + keys});
    }
    // Records the speaker (result::speaker()).
    Run &record() {
        record_ = true;
        return self();
    }
    Run &timeout(unsigned seconds) {
        timeout_ = seconds;
        return self();
    }
    // The DOS date, YYYY-MM-DD (--date); 2024-03-15 unless set, as on the PC
    // bench.
    Run &date(const std::string &iso) { return add({"--date", iso}); }

protected:
    // The run's folder, emptied now, with the drive's folder `drive` in it;
    // programs by name come from `dos_dir`.
    setup(const std::filesystem::path &folder, const std::filesystem::path &dos_dir, const std::string &drive,
          unsigned timeout)
        : folder_(folder), dos_dir_(dos_dir), drive_(folder / drive), timeout_(timeout) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(drive_);
    }

    // More of the runner's options, with their values.
    Run &add(const std::vector<std::string> &args) {
        args_.insert(args_.end(), args.begin(), args.end());
        return self();
    }

    // Runs the runner on the drive, which it copies back into `out`, and
    // waits for it (run_runner()): the console and the screen into
    // console.txt and screen.txt, the files `outputs` (options with their
    // files), its own log into `log`, the speaker into speaker.wav when
    // recording; then the options set and the commands.
    outcome launch(const std::string &runner, const std::filesystem::path &out,
                   const std::vector<std::string> &outputs, const std::string &log) const {
        std::vector<std::string> argv = {runner, "--drive", drive_, "--out", out, "--console", folder_ / "console.txt",
                                         "--screen", folder_ / "screen.txt"};
        argv.insert(argv.end(), outputs.begin(), outputs.end());
        argv.insert(argv.end(), {"--log", folder_ / log, "--timeout", std::to_string(timeout_)});
        if (record_) argv.insert(argv.end(), {"--wav", folder_ / "speaker.wav"});
        argv.insert(argv.end(), args_.begin(), args_.end());
        argv.push_back("--");
        argv.insert(argv.end(), commands_.begin(), commands_.end());
        return run_runner(argv, folder_, record_);
    }

    std::filesystem::path folder_, dos_dir_, drive_;
    std::vector<std::string> args_, commands_;
    bool record_ = false;
    unsigned timeout_;

private:
    Run &self() { return static_cast<Run &>(*this); }
};

}  // namespace runner_process
