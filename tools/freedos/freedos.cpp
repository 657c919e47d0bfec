/*
 * Turns the set-up calls into runner arguments, starts the runner, and reads back the files it
 * leaves in the run's folder. The commands' ends are parsed as soon as the runner returns, while
 * tones and memory are read from disk at each call on the result. A result therefore depends on
 * its folder: setting up another run of the same name empties it.
 */
#include "freedos/freedos.h"

#include <cstdlib>
#include <sstream>

namespace freedos {

namespace fs = std::filesystem;
using runner_process::read_all;

std::string image() {
    const char *path = std::getenv("FREEDOS_IMAGE");
    return path ? path : "";
}

std::string missing_image() {
    const std::string path = image();
    std::error_code ec;
    // The error_code overload makes a path that cannot be examined count as no file instead of
    // throwing.
    if (!path.empty() && fs::is_regular_file(path, ec)) return "";
    return (path.empty() ? std::string("no FreeDOS boot floppy") : "FREEDOS_IMAGE=" + path + " is no file") +
           ": set FREEDOS_IMAGE=path to a FreeDOS boot floppy (.ci/run uses ../shared/freedos/freedos-2042.img "
           "when it is there)";
}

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
        // A line that does not yield all six numbers is dropped.
        if (fields >> t.start_ms >> t.length_ms >> t.start_tick >> t.length_ticks >> t.divisor >> t.frequency_hz)
            out.push_back(t);
    }
    return out;
}

run &run::prompt_keys(unsigned ms, const std::string &keys) {
    return option({"--prompt-keys", std::to_string(ms) + ":" + keys});
}

run &run::until(const std::string &text) { return option({"--until", text}); }

run &run::settle(unsigned ms) { return option({"--settle", std::to_string(ms)}); }

// The decimal address names the file, which is how result::memory() finds it again: 1024 gives
// memory-1024.bin. Two requests for one address name the same file.
run &run::memory(uint32_t address, uint32_t bytes) {
    return option({"--memory", std::to_string(address) + ":" + std::to_string(bytes) + "=" +
                                   (folder_ / ("memory-" + std::to_string(address) + ".bin")).string()});
}

result run::go() const {
    // The drive is copied back into a fresh folder, then put in its place:
    // a file a command deleted is gone afterwards too.
    const fs::path out = folder_ / "b.out";
    // With any earlier copy gone, b.out exists below only if this run made it; otherwise the drive
    // stays as it was set up.
    fs::remove_all(out);
    result r{launch(FREEDOS_RUN, out,
                    {"--codes", folder_ / "codes.txt", "--tones", folder_ / "tones.txt"}, "qemu.log"),
             {}};
    if (fs::exists(out)) {
        fs::remove_all(drive_);
        fs::rename(out, drive_);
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
        // "3", a tab and "WAITSEC.COM 7" give exit_code 3; "not-ended" and "not-found" keep -1,
        // and any other text that is not a number makes stoi throw.
        if (e.ended && e.found) e.exit_code = std::stoi(code);
        r.commands.push_back(e);
    }
    return r;
}

}  // namespace freedos
