#include "bench/speaker_svg.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace bench {

namespace {

constexpr double ticks_of(uint64_t clock) { return double(clock) / 65536.0; }

double axis_step(double span) {
    for (double magnitude = 1;; magnitude *= 10)
        for (double m : {1.0, 2.0, 5.0})
            if (span / (m * magnitude) <= 12) return m * magnitude;
}

}  // namespace

std::string speaker_svg(const std::vector<speaker_event> &events, uint64_t end_clock) {
    constexpr double width = 1000, left = 60, right = 20, bar_y = 40, bar_h = 30;
    const double span = std::max(1.0, ticks_of(end_clock));
    const double scale = (width - left - right) / span;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"120\" "
        << "font-family=\"monospace\" font-size=\"11\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"4\" y=\"" << bar_y + 20 << "\">speaker</text>\n"
        << "<line x1=\"" << left << "\" y1=\"" << bar_y + bar_h << "\" x2=\"" << width - right << "\" y2=\""
        << bar_y + bar_h << "\" stroke=\"black\"/>\n";
    // Axis marks at a step of 1, 2 or 5 times a power of ten ticks: at most 12 of them.
    const double step = axis_step(span);
    for (double t = 0; t <= span; t += step) {
        const double x = left + t * scale;
        svg << "<line x1=\"" << x << "\" y1=\"" << bar_y + bar_h << "\" x2=\"" << x << "\" y2=\"" << bar_y + bar_h + 5
            << "\" stroke=\"black\"/><text x=\"" << x - 8 << "\" y=\"" << bar_y + bar_h + 18 << "\">" << t << "</text>\n";
    }
    svg << "<text x=\"" << width / 2 - 40 << "\" y=\"" << bar_y + bar_h + 36 << "\">timer ticks</text>\n";
    for (size_t i = 0; i < events.size(); ++i) {
        if (!events[i].on) continue;
        const uint64_t until = i + 1 < events.size() ? events[i + 1].clock : end_clock;
        const double x = left + ticks_of(events[i].clock) * scale;
        const double w = std::max(1.0, ticks_of(until - events[i].clock) * scale);
        char label[32];
        std::snprintf(label, sizeof label, "%.0f Hz", events[i].hz());
        svg << "<rect x=\"" << x << "\" y=\"" << bar_y << "\" width=\"" << w << "\" height=\"" << bar_h
            << "\" fill=\"#4a7\"/><text x=\"" << x << "\" y=\"" << bar_y - 4 << "\">" << label << "</text>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace bench
