/*
 * Joins the runner's arguments into one quoted shell command, blocks until it ends, and gathers
 * its status and text files into an outcome. The recording is not loaded then; speaker() reads it
 * from the outcome's folder when asked.
 */
#include "runner-common/runner_process.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace runner_process {

namespace fs = std::filesystem;

std::string read_all(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string quoted(const std::string &s) {
    std::string q = "'";
    // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
    // quote added and the word reopened: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

tonecap::recording speaker(const outcome &r, const std::string &who) {
    if (!r.recorded) throw std::logic_error(who + ": the speaker of a run without record()");
    tonecap::recording rec;
    std::string error;
    if (!tonecap::read_capture((r.folder / "speaker.wav").string(), rec, error)) throw std::runtime_error(who + ": " + error);
    return rec;
}

std::string describe(const outcome &r, const std::string &runner) {
    std::ostringstream s;
    s << runner << " exit status " << r.status << "\n  " << r.command_line << "\n" << r.errors;
    return s.str();
}

outcome run_runner(const std::vector<std::string> &argv, const fs::path &folder, bool recorded) {
    outcome r;
    r.folder = folder;
    r.recorded = recorded;
    for (const std::string &a : argv) r.command_line += (r.command_line.empty() ? "" : " ") + quoted(a);
    // The redirections are left out of command_line, so describe() shows just the runner and its
    // arguments.
    const int raw = std::system((r.command_line + " </dev/null 2>" + quoted(folder / "stderr.txt")).c_str());
    // -1 means that system() failed or the shell did not exit normally.
    r.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.errors = read_all(folder / "stderr.txt");
    r.console = read_all(folder / "console.txt");
    r.screen = read_all(folder / "screen.txt");
    return r;
}

}  // namespace runner_process
