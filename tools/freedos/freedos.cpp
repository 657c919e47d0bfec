#include "freedos/freedos.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace freedos {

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

std::string image() {
    const char *path = std::getenv("FREEDOS_IMAGE");
    return path ? path : "";
}

std::string missing_image() {
    const std::string path = image();
    std::error_code ec;
    if (!path.empty() && fs::is_regular_file(path, ec)) return "";
    return (path.empty() ? std::string("no FreeDOS boot floppy") : "FREEDOS_IMAGE=" + path + " is no file") +
           ": set FREEDOS_IMAGE=path to a FreeDOS boot floppy (.ci/run uses ../shared/freedos/freedos-2042.img "
           "when it is there)";
}

std::string result::file(const std::string &name) const { return read_all(drive() / name); }

std::string result::memory(uint32_t address) const {
    return read_all(folder / ("memory-" + std::to_string(address) + ".bin"));
}

std::vector<tone> result::tones() const {
    std::vector<tone> out;
    std::istringstream in(read_all(folder / "tones.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        tone t;
        if (fields >> t.start_ms >> t.length_ms >> t.start_tick >> t.length_ticks >> t.divisor >> t.frequency_hz)
            out.push_back(t);
    }
    return out;
}

tonecap::recording result::speaker() const {
    if (!recorded) throw std::logic_error("freedos: the speaker of a run without record()");
    tonecap::recording rec;
    std::string error;
    if (!tonecap::read_capture((folder / "speaker.wav").string(), rec, error))
        throw std::runtime_error("freedos: " + error);
    return rec;
}

std::string result::describe() const {
    std::ostringstream s;
    s << "freedos-run exit status " << status << "\n  " << command_line << "\n" << errors;
    return s.str();
}

run::run(const std::string &name, const fs::path &work_dir, const fs::path &dos_dir)
    : folder_(work_dir / name), dos_dir_(dos_dir) {
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "b");
}

run &run::program(const std::string &name_or_path, const std::string &as) {
    const fs::path from = name_or_path.find('/') == std::string::npos ? dos_dir_ / name_or_path : fs::path(name_or_path);
    const fs::path to = folder_ / "b" / (as.empty() ? from.filename().string() : as);
    fs::create_directories(to.parent_path());
    // A missing file is left to the runner, which reports it by name.
    std::error_code ec;
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) args_.insert(args_.end(), {"--file", from});
    return *this;
}

run &run::write(const std::string &name, const std::string &bytes) {
    const fs::path to = folder_ / "b" / name;
    fs::create_directories(to.parent_path());
    std::ofstream(to, std::ios::binary) << bytes;
    return *this;
}

run &run::command(const std::string &line) {
    commands_.push_back(line);
    return *this;
}

run &run::keys_at(unsigned ms, const std::string &keys) {
    return option({"--keys", std::to_string(ms) + ":" + keys});
}

run &run::keys_after(const std::string &text, unsigned ms, const std::string &keys) {
    return option({"--keys-after", text, std::to_string(ms) + ":" + keys});
}

run &run::prompt_keys(unsigned ms, const std::string &keys) {
    return option({"--prompt-keys", std::to_string(ms) + ":" + keys});
}

run &run::until(const std::string &text) { return option({"--until", text}); }

run &run::settle(unsigned ms) { return option({"--settle", std::to_string(ms)}); }

run &run::memory(uint32_t address, uint32_t bytes) {
    return option({"--memory", std::to_string(address) + ":" + std::to_string(bytes) + "=" +
                                   (folder_ / ("memory-" + std::to_string(address) + ".bin")).string()});
}

run &run::record() {
    record_ = true;
    return *this;
}

run &run::timeout(unsigned seconds) {
    timeout_ = seconds;
    return *this;
}

run &run::date(const std::string &iso) { return option({"--date", iso}); }

run &run::option(const std::vector<std::string> &args) {
    args_.insert(args_.end(), args.begin(), args.end());
    return *this;
}

result run::go() const {
    result r;
    r.folder = folder_;
    r.recorded = record_;
    const fs::path b = folder_ / "b";
    // The drive is copied back into a fresh folder, then put in its place:
    // a file a command deleted is gone afterwards too.
    const fs::path out = folder_ / "b.out";
    fs::remove_all(out);
    std::vector<std::string> argv = {FREEDOS_RUN, "--drive",  b,
                                     "--out",     out,        "--console",
                                     folder_ / "console.txt", "--screen",
                                     folder_ / "screen.txt",  "--codes",
                                     folder_ / "codes.txt",   "--tones",
                                     folder_ / "tones.txt",   "--log",
                                     folder_ / "qemu.log",    "--timeout",
                                     std::to_string(timeout_)};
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
    if (fs::exists(out)) {
        fs::remove_all(b);
        fs::rename(out, b);
    }
    std::istringstream codes(read_all(folder_ / "codes.txt"));
    std::string line;
    while (std::getline(codes, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        command_end e;
        const std::string code = line.substr(0, tab);
        e.line = line.substr(tab + 1);
        e.ended = code != "not-ended";
        e.found = code != "not-found";
        if (e.ended && e.found) e.exit_code = std::stoi(code);
        r.commands.push_back(e);
    }
    return r;
}

}  // namespace freedos
