// A picture of the speaker timeline: one bar per tone along a time axis in
// timer ticks, labelled with its frequency.  Written as SVG.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bench/pit.h"

namespace bench {

// `end_clock` closes a tone still sounding at the end of the run.
std::string speaker_svg(const std::vector<speaker_event> &events, uint64_t end_clock);

}  // namespace bench
