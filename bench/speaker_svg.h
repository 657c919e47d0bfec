// A picture of the speaker timeline: a title and a legend, one bar per tone
// along a time axis in timer ticks (with seconds below), each labelled with
// the program whose code switched the speaker on and the tone's pitch, and
// below the axis the session's marks: keys, breaks, program starts, ends
// and unloads.  Labels that would overlap go into rows of their own.
// Written as SVG.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bench/pc.h"
#include "bench/pit.h"

namespace bench {

// The width of a character of the labels (11 px monospace) in pixels: a
// label takes this times its length, and no two labels of a row come closer.
constexpr double svg_char_width = 6.7;

// `sources` names the program of each event (none: labels without names);
// `end_clock` closes a tone still sounding at the end of the run; `title`
// heads the picture (XML special characters are escaped).
std::string speaker_svg(const std::vector<speaker_event> &events, const std::vector<std::string> &sources,
                        const std::vector<session_mark> &marks, uint64_t end_clock, const std::string &title);

}  // namespace bench
