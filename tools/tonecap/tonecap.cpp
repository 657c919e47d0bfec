#include "tonecap/tonecap.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>

namespace tonecap {

namespace {

constexpr double lowest_hz = 40;
// The levels of the square wave are judged over this much recording on
// either side of each sample: longer than a half period at lowest_hz.
constexpr double level_window_ms = 16;
// Swings smaller than this are noise, not a tone.
constexpr int least_swing = 256;
// Half periods within this fraction of a run's mean belong to the run.
constexpr double regular_tolerance = 0.25;
// Fewer regular half periods than this are a click, not a tone.
constexpr size_t least_half_periods = 4;
// The longest odd first half period of a tone, in its regular half periods.
constexpr double odd_first_half_periods = 4;
// A last half period shorter than the others by more than this many samples
// was cut short by the gate.  (Edges interpolated between samples of a
// dosbox recording stray by less than 0.01 samples.)
constexpr double closing_margin = 0.25;

struct extremes {
    int low, high;
};

// The lowest and highest sample within `half_width` samples of each sample,
// with a monotonic queue for each: O(n) for any window.
std::vector<extremes> window_extremes(const std::vector<int16_t> &x, size_t half_width) {
    std::vector<extremes> out(x.size());
    std::deque<size_t> lows, highs;  // indices; samples rising in lows, falling in highs
    size_t next = 0;                 // next index to enter the window
    for (size_t i = 0; i < x.size(); ++i) {
        for (; next < x.size() && next <= i + half_width; ++next) {
            while (!lows.empty() && x[lows.back()] >= x[next]) lows.pop_back();
            while (!highs.empty() && x[highs.back()] <= x[next]) highs.pop_back();
            lows.push_back(next);
            highs.push_back(next);
        }
        while (lows.front() + half_width < i) lows.pop_front();
        while (highs.front() + half_width < i) highs.pop_front();
        out[i] = {x[lows.front()], x[highs.front()]};
    }
    return out;
}

// Where the recording crosses `mid` just before sample n, in samples, by
// linear interpolation between the two samples on either side.
double crossing(const std::vector<int16_t> &x, size_t n, double mid) {
    constexpr size_t longest_edge = 8;  // samples a band-limited edge takes
    const bool above = x[n] > mid;
    size_t k = n;
    while (k > 0 && n - k < longest_edge && (x[k - 1] > mid) == above) --k;
    if (k == 0 || (x[k - 1] > mid) == above) return (double)n;
    const double a = x[k - 1], b = x[k];
    return (double)(k - 1) + (mid - a) / (b - a);
}

// Where the square wave switches between its two levels, in samples.  Each
// sample is judged against the levels seen around it: above the upper
// quarter of the swing it is high, below the lower quarter low, in between
// it keeps the level it had (edges pass through there).  The first level a
// quiet stretch takes is no edge: it is where the speaker rests, judged
// against the first wave that comes within the window.
std::vector<double> edge_times(const recording &rec) {
    enum class level { quiet, low, high };
    const std::vector<int16_t> &x = rec.samples;
    const auto around = window_extremes(x, (size_t)(rec.rate * level_window_ms / 1000));
    std::vector<double> edges;
    level state = level::quiet;
    for (size_t n = 0; n < x.size(); ++n) {
        const int swing = around[n].high - around[n].low;
        if (swing < least_swing) {
            state = level::quiet;
            continue;
        }
        const double mid = (around[n].high + around[n].low) / 2.0, band = swing / 4.0;
        if (x[n] <= mid + band && x[n] >= mid - band) continue;
        const level now = x[n] > mid ? level::high : level::low;
        if (now == state) continue;
        if (state != level::quiet) edges.push_back(crossing(x, n, mid));
        state = now;
    }
    return edges;
}

// A run of regular half periods: edges[first] to edges[last], each interval
// within regular_tolerance of the mean of those before it.
struct run {
    size_t first, last;
    bool cut;  // edges[last + 1] came early and ends the run
};

// The run that starts at edges[first].  It ends at a longer interval
// (silence follows) or at a shorter one (the gate closed or the tone was
// retuned at that edge).
run regular_run(const std::vector<double> &edges, size_t first, double longest_half_period) {
    run r{first, first, false};
    for (; r.last + 1 < edges.size(); ++r.last) {
        const double d = edges[r.last + 1] - edges[r.last];
        const double mean = r.last == first ? d : (edges[r.last] - edges[first]) / (double)(r.last - first);
        if (d > longest_half_period || d > mean * (1 + regular_tolerance)) break;
        if (d < mean * (1 - regular_tolerance)) {
            r.cut = true;
            break;
        }
    }
    return r;
}

// Groups edges into tones: each run of at least least_half_periods regular
// half periods, with any odd first half period in front of it.
std::vector<tone> group_tones(const std::vector<double> &edges, unsigned rate) {
    const double longest_half_period = rate / (2 * lowest_hz);
    const auto ms = [rate](double samples) { return samples * 1000 / rate; };
    std::vector<tone> tones;
    size_t first = 0, unclaimed = 0;  // edges from `unclaimed` on belong to no tone yet
    while (first + least_half_periods < edges.size()) {
        run r = regular_run(edges, first, longest_half_period);
        if (r.last - r.first < least_half_periods) {
            ++first;  // a click or a glitch in front of a tone: try from the next edge
            continue;
        }
        // The gate closing late in a high half period shows as an edge back
        // to the rest level, early by more than the edges' jitter.
        if (!r.cut && r.last - r.first > least_half_periods) {
            const double before = (edges[r.last - 1] - edges[r.first + 1]) / (double)(r.last - r.first - 2);
            if (edges[r.last] - edges[r.last - 1] < before - closing_margin) {
                --r.last;
                r.cut = true;
            }
        }
        // The first half period may be odd and still within tolerance: the
        // frequency comes from the ones after it.
        const double half_period = (edges[r.last] - edges[r.first + 1]) / (double)(r.last - r.first - 1);
        // Edges shortly in front: the tone began there with an odd first
        // half period (the gate opened part way through one, or the timer
        // finished a previous count first).
        const double lead_window = std::min(longest_half_period, odd_first_half_periods * half_period);
        size_t lead = r.first;
        while (lead > unclaimed && edges[r.first] - edges[lead - 1] < lead_window) --lead;
        const double start = edges[lead];
        // With no edge at the end, the gate closed somewhere in the last half
        // period: take its middle.
        const double end = r.cut ? edges[r.last + 1] : edges[r.last] + half_period / 2;
        tones.push_back({ms(start), ms(end - start), rate / (2 * half_period)});
        // An edge that cut the run short ends this tone and may also open a
        // retuned one, but is no odd first half period of a later tone.
        first = r.last + 1;
        unclaimed = r.cut ? r.last + 2 : r.last + 1;
    }
    return tones;
}

}  // namespace

namespace {

uint32_t le32(const std::vector<char> &b, size_t at) {
    return (uint32_t)(uint8_t)b[at] | (uint32_t)(uint8_t)b[at + 1] << 8 | (uint32_t)(uint8_t)b[at + 2] << 16 |
           (uint32_t)(uint8_t)b[at + 3] << 24;
}
uint16_t le16(const std::vector<char> &b, size_t at) { return (uint16_t)((uint8_t)b[at] | (uint8_t)b[at + 1] << 8); }

// The first channel of 16-bit frames of `channels` samples each.
void take_first_channel(const std::vector<char> &b, size_t from, size_t frames, unsigned channels, recording &out) {
    out.samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) out.samples[i] = (int16_t)le16(b, from + i * channels * 2);
}

// A RIFF WAVE file of 16-bit PCM: its "fmt " and "data" chunks.
bool read_wav(const std::string &path, const std::vector<char> &b, recording &out, std::string &error) {
    unsigned channels = 0, bits = 0, format = 0, rate = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.data() + at, 4);
        const uint32_t size = le32(b, at + 4);
        const size_t body = at + 8;
        if (body + size > b.size() && id != "data") break;
        if (id == "fmt " && size >= 16) {
            format = le16(b, body);
            channels = le16(b, body + 2);
            rate = le32(b, body + 4);
            bits = le16(b, body + 14);
        } else if (id == "data") {
            if (format != 1 || bits != 16 || channels == 0 || rate == 0) {
                error = path + ": not 16-bit PCM (format " + std::to_string(format) + ", " + std::to_string(bits) +
                        " bits, " + std::to_string(channels) + " channels)";
                return false;
            }
            const size_t available = std::min<size_t>(size, b.size() - body);
            out.rate = rate;
            take_first_channel(b, body, available / (channels * 2), channels, out);
            return true;
        }
        at = body + size + (size & 1);
    }
    error = path + ": a WAVE file without a \"fmt \" and a \"data\" chunk";
    return false;
}

}  // namespace

bool read_capture(const std::string &path, recording &out, std::string &error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path + ": read error";
        return false;
    }
    if (bytes.size() >= 12 && std::string(bytes.data(), 4) == "RIFF" && std::string(bytes.data() + 8, 4) == "WAVE")
        return read_wav(path, bytes, out, error);
    constexpr size_t frame_bytes = 4;  // two channels of 16 bits
    if (bytes.size() % frame_bytes != 0) {
        error = path + ": " + std::to_string(bytes.size()) +
                " bytes is not a whole number of 16-bit stereo frames";
        return false;
    }
    out.rate = capture_rate;
    take_first_channel(bytes, 0, bytes.size() / frame_bytes, 2, out);
    return true;
}

std::vector<tone> find_tones(const recording &rec) { return group_tones(edge_times(rec), rec.rate); }

}  // namespace tonecap
