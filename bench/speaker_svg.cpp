#include "bench/speaker_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace bench {

namespace {

constexpr double ticks_of(uint64_t clock) { return double(clock) / 65536.0; }
constexpr double ticks_per_second = double(pit_hz) / 65536.0;

// Every place in the picture is a whole pixel: a few instructions more or
// less before an event move it by a tiny fraction of a tick, and the
// picture stays byte for byte the same.
long px(double x) { return std::lround(x); }

double axis_step(double span) {
    for (double magnitude = 1;; magnitude *= 10)
        for (double m : {1.0, 2.0, 5.0})
            if (span / (m * magnitude) <= 12) return m * magnitude;
}

std::string escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

std::string speaker_svg(const std::vector<speaker_event> &events, uint64_t end_clock, const std::string &title) {
    constexpr double width = 1000, height = 170, left = 70, right = 30, bar_y = 60, bar_h = 30;
    const double span = std::max(1.0, ticks_of(end_clock));
    const double scale = (width - left - right) / span;
    const double axis_y = bar_y + bar_h;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height << "\" "
        << "font-family=\"monospace\" font-size=\"11\">\n"
        << "<title>" << escaped(title) << "</title>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << width / 2 << "\" y=\"20\" font-size=\"14\" font-weight=\"bold\" text-anchor=\"middle\">"
        << escaped(title) << "</text>\n"
        // The vertical axis: the speaker is either sounding a tone or silent.
        << "<text x=\"14\" y=\"" << axis_y << "\" transform=\"rotate(-90 14 " << axis_y
        << ")\">speaker</text>\n"
        << "<text x=\"" << left - 6 << "\" y=\"" << bar_y + 10 << "\" text-anchor=\"end\">tone</text>\n"
        << "<text x=\"" << left - 6 << "\" y=\"" << axis_y << "\" text-anchor=\"end\">off</text>\n"
        << "<line x1=\"" << left << "\" y1=\"" << bar_y - 12 << "\" x2=\"" << left << "\" y2=\"" << axis_y
        << "\" stroke=\"black\"/>\n"
        << "<line x1=\"" << left << "\" y1=\"" << axis_y << "\" x2=\"" << width - right << "\" y2=\"" << axis_y
        << "\" stroke=\"black\"/>\n";
    // Axis marks at a step of 1, 2 or 5 times a power of ten ticks: at most
    // 12 of them, each with its time in seconds below.
    const double step = axis_step(span);
    for (double t = 0; t <= span; t += step) {
        const long x = px(left + t * scale);
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f s", t / ticks_per_second);
        svg << "<line x1=\"" << x << "\" y1=\"" << axis_y << "\" x2=\"" << x << "\" y2=\"" << axis_y + 5
            << "\" stroke=\"black\"/><text x=\"" << x << "\" y=\"" << axis_y + 18 << "\" text-anchor=\"middle\">" << t
            << "</text><text x=\"" << x << "\" y=\"" << axis_y + 32 << "\" text-anchor=\"middle\" fill=\"#666\">"
            << seconds << "</text>\n";
    }
    svg << "<text x=\"" << left + (width - left - right) / 2 << "\" y=\"" << axis_y + 56
        << "\" text-anchor=\"middle\">time: timer ticks (18.2 a second), seconds below</text>\n";
    for (size_t i = 0; i < events.size(); ++i) {
        if (!events[i].on) continue;
        const uint64_t until = i + 1 < events.size() ? events[i + 1].clock : end_clock;
        const long x = px(left + ticks_of(events[i].clock) * scale);
        const long w = std::max(1L, px(left + ticks_of(until) * scale) - x);
        char label[32];
        std::snprintf(label, sizeof label, "%.0f Hz", events[i].hz());
        svg << "<rect x=\"" << x << "\" y=\"" << bar_y << "\" width=\"" << w << "\" height=\"" << bar_h
            << "\" fill=\"#4a7\"/><text x=\"" << x << "\" y=\"" << bar_y - 4 << "\">" << label << "</text>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace bench
