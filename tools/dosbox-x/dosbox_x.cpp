#include "dosbox-x/dosbox_x.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace dosbox_x {

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string quoted(const std::string &s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

std::string result::file(const std::string &name) const { return read_all(drive() / name); }

tonecap::recording result::speaker() const {
    if (!recorded) throw std::logic_error("dosbox_x: the speaker of a run without record()");
    tonecap::recording rec;
    std::string error;
    if (!tonecap::read_capture((folder / "speaker.wav").string(), rec, error))
        throw std::runtime_error("dosbox_x: " + error);
    return rec;
}

std::string result::describe() const {
    std::ostringstream s;
    s << "dosbox-x-run exit status " << status << "\n  " << command_line << "\n" << errors;
    return s.str();
}

run::run(const std::string &name, const fs::path &work_dir, const fs::path &dos_dir)
    : folder_(work_dir / name), dos_dir_(dos_dir) {
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "c");
}

run &run::program(const std::string &name_or_path, const std::string &as) {
    const fs::path from = name_or_path.find('/') == std::string::npos ? dos_dir_ / name_or_path : fs::path(name_or_path);
    const fs::path to = folder_ / "c" / (as.empty() ? from.filename().string() : as);
    fs::create_directories(to.parent_path());
    // A missing file is left to the runner, which reports it by name.
    std::error_code ec;
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) args_.insert(args_.end(), {"--file", from});
    return *this;
}

run &run::write(const std::string &name, const std::string &bytes) {
    const fs::path to = folder_ / "c" / name;
    fs::create_directories(to.parent_path());
    std::ofstream(to, std::ios::binary) << bytes;
    return *this;
}

run &run::command(const std::string &line) {
    commands_.push_back(line);
    return *this;
}

run &run::keys_at(unsigned ms, const std::string &keys) {
    args_.insert(args_.end(), {"--keys", std::to_string(ms) + ":" + keys});
    return *this;
}

run &run::keys_after(const std::string &text, unsigned ms, const std::string &keys) {
    args_.insert(args_.end(), {"--keys-after", text, std::to_string(ms) + ":" + keys});
    return *this;
}

run &run::record() {
    record_ = true;
    return *this;
}

run &run::timeout(unsigned seconds) {
    timeout_ = seconds;
    return *this;
}

run &run::date(const std::string &iso) {
    args_.insert(args_.end(), {"--date", iso});
    return *this;
}

run &run::cpu(const std::string &type) {
    args_.insert(args_.end(), {"--cpu", type});
    return *this;
}

result run::go() const {
    result r;
    r.folder = folder_;
    r.recorded = record_;
    const fs::path c = folder_ / "c";
    std::vector<std::string> argv = {DOSBOX_X_RUN,  "--drive",   c, "--out", c, "--console", folder_ / "console.txt",
                                     "--screen",    folder_ / "screen.txt", "--log", folder_ / "emulator.log",
                                     "--timeout",   std::to_string(timeout_)};
    if (record_) argv.insert(argv.end(), {"--wav", folder_ / "speaker.wav"});
    argv.insert(argv.end(), args_.begin(), args_.end());
    argv.push_back("--");
    argv.insert(argv.end(), commands_.begin(), commands_.end());
    for (const std::string &a : argv) r.command_line += (r.command_line.empty() ? "" : " ") + quoted(a);

    const int raw = std::system((r.command_line + " </dev/null 2>" + quoted(folder_ / "stderr.txt")).c_str());
    r.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.errors = read_all(folder_ / "stderr.txt");
    r.console = read_all(folder_ / "console.txt");
    r.screen = read_all(folder_ / "screen.txt");
    return r;
}

}  // namespace dosbox_x
