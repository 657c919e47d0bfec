#include "bench/speaker_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace bench {

namespace {

constexpr double ticks_of(uint64_t clock) { return double(clock) / 65536.0; }
constexpr double ticks_per_second = double(pit_hz) / 65536.0;
constexpr double row_height = 13;  // of a row of labels
constexpr double label_gap = 8;    // the least room between two labels of a row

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

struct label {
    long at;    // x of the event it belongs to
    long x;     // where the text starts
    int row;    // 0 nearest the bars or the axis
    std::string text, colour;
};

// Puts each label into the first row where it keeps label_gap from the
// label before it, moved left where it would run past the right edge.
int lay_out(std::vector<label> &labels, double right_edge) {
    std::vector<double> row_end;
    for (label &l : labels) {
        const double w = svg_char_width * double(l.text.size());
        l.x = std::min(l.at, px(right_edge - w));
        size_t r = 0;
        while (r < row_end.size() && row_end[r] + label_gap > double(l.x)) ++r;
        if (r == row_end.size()) row_end.push_back(0);
        row_end[r] = double(l.x) + w;
        l.row = int(r);
    }
    return int(row_end.size());
}

const char *colour_of(session_mark::kind k) {
    switch (k) {
    case session_mark::key:
    case session_mark::ctrl_break: return "#36c";
    case session_mark::unload: return "#c33";
    default: return "#555";
    }
}

}  // namespace

std::string speaker_svg(const std::vector<speaker_event> &events, const std::vector<std::string> &sources,
                        const std::vector<session_mark> &marks, uint64_t end_clock, const std::string &title) {
    constexpr double width = 1000, left = 70, right = 30, bar_h = 30;
    const double span = std::max(1.0, ticks_of(end_clock));
    const double scale = (width - left - right) / span;
    const auto x_of = [&](uint64_t clock) { return px(left + ticks_of(clock) * scale); };

    std::vector<label> tones, moments;
    for (size_t i = 0; i < events.size(); ++i) {
        if (!events[i].on) continue;
        char hz[32];
        std::snprintf(hz, sizeof hz, "%.0f Hz", events[i].hz());
        tones.push_back({x_of(events[i].clock), 0, 0, (i < sources.size() ? sources[i] + " " : "") + hz, "black"});
    }
    for (const session_mark &m : marks) moments.push_back({x_of(m.clock), 0, 0, m.text, colour_of(m.what)});
    const int tone_rows = std::max(1, lay_out(tones, width - 4));
    const int moment_rows = lay_out(moments, width - 4);

    const double bar_y = 48 + tone_rows * row_height;
    const double axis_y = bar_y + bar_h;
    const double moments_y = axis_y + 48;  // the first row of marks
    const double caption_y = moments_y + moment_rows * row_height + 14;
    const double height = caption_y + 12;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height << "\" "
        << "font-family=\"monospace\" font-size=\"11\">\n"
        << "<title>" << escaped(title) << "</title>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << width / 2 << "\" y=\"20\" font-size=\"14\" font-weight=\"bold\" text-anchor=\"middle\">"
        << escaped(title) << "</text>\n"
        << "<text x=\"" << width / 2 << "\" y=\"36\" text-anchor=\"middle\" fill=\"#444\">green: the speaker sounds, "
        << "labelled with the program that switched it on and the pitch; below the axis: keys (blue), programs "
        << "starting and ending (grey), unloads (red)</text>\n"
        // The vertical axis: the speaker is either sounding a tone or silent.
        << "<text x=\"14\" y=\"" << axis_y << "\" transform=\"rotate(-90 14 " << axis_y << ")\">speaker</text>\n"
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
    svg << "<text x=\"" << left + (width - left - right) / 2 << "\" y=\"" << caption_y
        << "\" text-anchor=\"middle\">time: timer ticks (18.2 a second), seconds below</text>\n";
    size_t t = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (!events[i].on) continue;
        const uint64_t until = i + 1 < events.size() ? events[i + 1].clock : end_clock;
        const long x = x_of(events[i].clock);
        const long w = std::max(1L, x_of(until) - x);
        const label &l = tones[t++];
        const double y = bar_y - 4 - l.row * row_height;
        svg << "<rect x=\"" << x << "\" y=\"" << bar_y << "\" width=\"" << w << "\" height=\"" << bar_h
            << "\" fill=\"#4a7\"/><line x1=\"" << x << "\" y1=\"" << y + 2 << "\" x2=\"" << x << "\" y2=\"" << bar_y
            << "\" stroke=\"#4a7\"/><text class=\"label\" x=\"" << l.x << "\" y=\"" << y << "\">" << escaped(l.text)
            << "</text>\n";
    }
    for (const label &l : moments) {
        const double y = moments_y + l.row * row_height;
        svg << "<line x1=\"" << l.at << "\" y1=\"" << axis_y << "\" x2=\"" << l.at << "\" y2=\"" << y - 9
            << "\" stroke=\"" << l.colour << "\" stroke-dasharray=\"2,2\"/><text class=\"label\" x=\"" << l.x
            << "\" y=\"" << y << "\" fill=\"" << l.colour << "\">" << escaped(l.text) << "</text>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace bench
