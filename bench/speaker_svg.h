// A picture of the speaker timeline: a title, one bar per tone along a time
// axis in timer ticks (with seconds below), each labelled with its
// frequency, and the axes named.  Written as SVG.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bench/pit.h"

namespace bench {

// `end_clock` closes a tone still sounding at the end of the run; `title`
// heads the picture (XML special characters are escaped).
std::string speaker_svg(const std::vector<speaker_event> &events, uint64_t end_clock, const std::string &title);

}  // namespace bench
