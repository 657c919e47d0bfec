// tonecap FILE: prints the tones in a speaker capture written by
// tools/dosbox/dosbox-run --audio or tools/dosbox-x/dosbox-x-run --wav, one
// line each: start and length in
// milliseconds and frequency in hertz.
#include <cstdio>
#include <cstring>
#include <string>

#include "tonecap/tonecap.h"

namespace {

void usage(std::FILE *to) {
    std::fprintf(to, "usage: tonecap CAPTURE\n"
                     "  Prints each tone in CAPTURE, one line each: its start and length in\n"
                     "  milliseconds and its frequency in hertz.\n"
                     "  CAPTURE: a 16-bit PCM WAVE file, or raw signed 16-bit little-endian\n"
                     "  stereo at %u Hz\n"
                     "Exit status: 0 when the capture was read, 1 when it could not be, 2 for\n"
                     "bad arguments.\n",
                 tonecap::capture_rate);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    if (argc != 2) {
        usage(stderr);
        return 2;
    }
    tonecap::recording rec;
    std::string error;
    if (!tonecap::read_capture(argv[1], rec, error)) {
        std::fprintf(stderr, "tonecap: %s\n", error.c_str());
        return 1;
    }
    std::printf("%10s %10s %12s\n", "start_ms", "length_ms", "frequency_hz");
    for (const tonecap::tone &t : tonecap::find_tones(rec))
        std::printf("%10.2f %10.2f %12.2f\n", t.start_ms, t.length_ms, t.frequency_hz);
    return 0;
}
