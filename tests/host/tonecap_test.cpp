// Tone intervals recovered from synthesized speaker recordings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tonecap/tonecap.h"

namespace {

constexpr unsigned rate = tonecap::capture_rate;

// A stretch of a synthesized recording: a square wave of hz (starting with
// its high half, as the timer's output does) or, with hz 0, the speaker at
// rest at `rest` relative to the middle of the wave.
struct piece {
    double ms;
    double hz;
    int rest;
};

// The ideal signal of the pieces one after another, t seconds in, relative
// to the middle of the wave.
double signal_at(const std::vector<piece> &pieces, double t, int amplitude) {
    double begin = 0;
    for (const piece &p : pieces) {
        const double end = begin + p.ms / 1000;
        if (t < end || &p == &pieces.back()) {
            if (p.hz == 0) return p.rest;
            return std::fmod(std::max(t - begin, 0.0) * p.hz, 1.0) < 0.5 ? amplitude : -amplitude;
        }
        begin = end;
    }
    return 0;
}

// The pieces around `offset`, the wave `amplitude` either side.  Sample n
// is the mean of the signal over the sampling interval centred on n / rate,
// so edges between samples come out as soft steps, as in a band-limited
// recording.
tonecap::recording synthesize(const std::vector<piece> &pieces, int amplitude, int offset) {
    constexpr int sub = 16;
    double total_ms = 0;
    for (const piece &p : pieces) total_ms += p.ms;
    tonecap::recording rec;
    rec.samples.resize((size_t)std::lround(total_ms * rate / 1000));
    for (size_t n = 0; n < rec.samples.size(); ++n) {
        double sum = 0;
        for (int k = 0; k < sub; ++k) sum += signal_at(pieces, (n - 0.5 + (k + 0.5) / sub) / rate, amplitude);
        rec.samples[n] = (int16_t)std::lround(offset + sum / sub);
    }
    return rec;
}

// A tone the pieces hold, and how closely its end can be found: to a sample
// or two where the wave shows a clear edge there (the gate closed during a
// high half period, or a retune came after a low one), else only to within
// its last half period.
struct expected_tone {
    tonecap::tone tone;
    double end_tolerance_ms;
};

constexpr double two_samples_ms = 2000.0 / rate;

std::vector<expected_tone> tones_in(const std::vector<piece> &pieces, int amplitude) {
    std::vector<expected_tone> out;
    double at = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const piece &p = pieces[i];
        at += p.ms;
        if (p.hz == 0) continue;
        // Where in its period the wave stops, and whether the half period it
        // stops in has lasted long enough to show.
        const double phase = std::fmod(p.ms / 1000 * p.hz, 1.0), room = two_samples_ms / 1000 * p.hz;
        const bool stops_high = phase > room && phase < 0.5;
        const bool stops_low = phase > 0.5 + room || phase == 0;
        const bool next_rests_lower = i + 1 < pieces.size() && pieces[i + 1].hz == 0 && pieces[i + 1].rest < amplitude;
        const bool next_is_a_tone = i + 1 < pieces.size() && pieces[i + 1].hz != 0;
        const bool edge_at_end = (stops_high && next_rests_lower) || (stops_low && next_is_a_tone);
        const double half_period_ms = 500 / p.hz;
        out.push_back({{at - p.ms, p.ms, p.hz}, edge_at_end ? two_samples_ms : half_period_ms + two_samples_ms});
    }
    return out;
}

struct recording_case {
    const char *what;
    std::vector<piece> pieces;
    int amplitude, offset;
};

TEST(Tonecap, RecoversStartLengthAndFrequency) {
    const recording_case cases[] = {
        // As dosbox records it: silence at 0 before the first tone, the
        // speaker resting at its low level after each tone.
        {"dosbox-like rests",
         {{300, 0, 0}, {500, 1000.15, 0}, {300, 0, -5000}, {300, 2501.43, 0}, {200, 0, -5000}},
         5000, 0},
        {"offset, resting half way",
         {{100, 0, 0}, {250, 440, 0}, {80, 0, 0}, {400, 1704.5, 0}, {50, 0, 0}},
         3000, 9000},
        {"below zero, resting low",
         {{50, 0, -2000}, {1000, 1600.4, 0}, {60, 0, -2000}},
         2000, -12000},
        {"low and high ends of the range",
         {{40, 0, -800}, {1000, 40, 0}, {100, 0, -800}, {200, 8000, 0}, {40, 0, -800}},
         800, 0},
        {"a gap shorter than a period between equal tones",
         {{20, 0, -5000}, {100.2, 1600.4, 0}, {0.5, 0, -5000}, {100, 1600.4, 0}, {20, 0, -5000}},
         5000, 0},
        {"a short tone", {{20, 0, -5000}, {30.5, 2501.43, 0}, {20, 0, -5000}}, 5000, 0},
        {"retuned with no gap",
         {{20, 0, -5000}, {300.75, 1000, 0}, {300, 2000.3, 0}, {20, 0, -5000}},
         5000, 0},
    };
    for (const auto &c : cases) {
        const auto expected = tones_in(c.pieces, c.amplitude);
        const auto found = tonecap::find_tones(synthesize(c.pieces, c.amplitude, c.offset));
        ASSERT_EQ(found.size(), expected.size()) << c.what;
        for (size_t i = 0; i < found.size(); ++i) {
            const tonecap::tone &want = expected[i].tone;
            EXPECT_NEAR(found[i].start_ms, want.start_ms, two_samples_ms) << c.what << ", tone " << i;
            EXPECT_NEAR(found[i].length_ms, want.length_ms, expected[i].end_tolerance_ms) << c.what << ", tone " << i;
            EXPECT_NEAR(found[i].frequency_hz, want.frequency_hz, want.frequency_hz * 2e-4) << c.what << ", tone " << i;
        }
    }
}

// The first half period of a tone can be odd: cut short where the gate
// opened part way through one, or stretched where the timer finished the
// count it had before.  The tone starts at its first edge all the same.
TEST(Tonecap, TakesAnOddFirstHalfPeriodIntoTheTone) {
    struct odd_start_case {
        const char *what;
        std::vector<piece> pieces;
        tonecap::tone expected;
    };
    const odd_start_case cases[] = {
        {"a two-sample pulse, then low",
         {{100, 0, -5000}, {0.0625, 8000, 0}, {0.4375, 0, -5000}, {300, 1000, 0}, {50, 0, -5000}},
         {100, 300.5, 1000}},
        {"a stretched high half",
         {{100, 0, -5000}, {0.55, 0, 5000}, {300, 2500, 0}, {50, 0, -5000}},
         {100, 300.55, 2500}},
    };
    for (const auto &c : cases) {
        const auto found = tonecap::find_tones(synthesize(c.pieces, 5000, 0));
        ASSERT_EQ(found.size(), 1u) << c.what;
        EXPECT_NEAR(found[0].start_ms, c.expected.start_ms, two_samples_ms) << c.what;
        EXPECT_NEAR(found[0].length_ms, c.expected.length_ms, 500 / c.expected.frequency_hz) << c.what;
        EXPECT_NEAR(found[0].frequency_hz, c.expected.frequency_hz, c.expected.frequency_hz * 2e-4) << c.what;
    }
}

TEST(Tonecap, SilenceAndClicksAreNoTones) {
    const recording_case cases[] = {
        {"silence", {{500, 0, 0}}, 5000, 0},
        {"the speaker stepping between rest levels", {{100, 0, 0}, {100, 0, -5000}, {100, 0, 5000}}, 5000, 0},
        {"a burst of three half periods", {{100, 0, -5000}, {1.5, 1000, 0}, {100, 0, -5000}}, 5000, 0},
        {"noise of a few units", {{100, 0, 3}, {100, 0, -3}, {100, 0, 3}}, 5000, 0},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(tonecap::find_tones(synthesize(c.pieces, c.amplitude, c.offset)).empty()) << c.what;
    EXPECT_TRUE(tonecap::find_tones(tonecap::recording{}).empty());
}

class TonecapFile : public ::testing::Test {
protected:
    // Unique to this process: two checkouts may test at once.
    std::string path = ::testing::TempDir() + "tonecap_test." + std::to_string(getpid()) + ".raw";
    void write(const std::vector<uint8_t> &bytes) {
        std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    }
    void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(TonecapFile, ReadsTheLeftChannelOfLittleEndianFrames) {
    write({0x34, 0x12, 0xFF, 0x7F, 0x00, 0x80, 0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00});
    tonecap::recording rec;
    std::string error;
    ASSERT_TRUE(tonecap::read_capture(path, rec, error)) << error;
    EXPECT_EQ(rec.rate, 32000u);
    EXPECT_EQ(rec.samples, (std::vector<int16_t>{0x1234, -32768, -1}));
}

TEST_F(TonecapFile, RefusesAPartFrameAndAMissingFile) {
    write({1, 2, 3, 4, 5, 6});
    tonecap::recording rec;
    std::string error;
    EXPECT_FALSE(tonecap::read_capture(path, rec, error));
    EXPECT_NE(error.find("6 bytes is not a whole number"), std::string::npos) << error;
    EXPECT_FALSE(tonecap::read_capture(path + ".missing", rec, error));
    EXPECT_NE(error.find(path + ".missing: "), std::string::npos) << error;
}

// A RIFF WAVE file: `channels` interleaved copies of the samples (the later
// channels negated, so that only the first one reads back right), in the
// given format and sample size.
std::vector<uint8_t> wave_file(const std::vector<int16_t> &samples, unsigned wave_rate, unsigned channels,
                               unsigned format = 1, unsigned bits = 16) {
    std::vector<uint8_t> b;
    auto put16 = [&](unsigned v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
    auto tag = [&](const char *t) { b.insert(b.end(), t, t + 4); };
    const uint32_t data = uint32_t(samples.size() * channels * 2);
    tag("RIFF"); put32(36 + 8 + 4 + data); tag("WAVE");
    tag("fmt "); put32(16); put16(format); put16(channels); put32(wave_rate);
    put32(wave_rate * channels * 2); put16(channels * 2); put16(bits);
    tag("LIST"); put32(4); tag("INFO");  // a chunk of another kind before the data
    tag("data"); put32(data);
    for (int16_t v : samples)
        for (unsigned c = 0; c < channels; ++c) put16(uint16_t(c == 0 ? v : int16_t(-v)));
    return b;
}

TEST_F(TonecapFile, ReadsTheFirstChannelOfAWaveFileAtItsOwnRate) {
    // What the DOSBox-X runner records: mono at 44100 Hz.  A tone of 2000 Hz
    // for 100 ms between silences.
    constexpr unsigned wave_rate = 44100;
    tonecap::recording tone;
    for (unsigned n = 0; n < wave_rate / 5; ++n) {
        const double t = double(n) / wave_rate;
        const bool on = t >= 0.05 && t < 0.15;
        tone.samples.push_back(int16_t(!on ? 0 : std::fmod((t - 0.05) * 2000, 1.0) < 0.5 ? 8000 : -8000));
    }
    for (unsigned channels : {1u, 2u}) {
        write(wave_file(tone.samples, wave_rate, channels));
        tonecap::recording rec;
        std::string error;
        ASSERT_TRUE(tonecap::read_capture(path, rec, error)) << error;
        EXPECT_EQ(rec.rate, wave_rate);
        EXPECT_EQ(rec.samples, tone.samples) << channels << " channels";
        const auto tones = tonecap::find_tones(rec);
        ASSERT_EQ(tones.size(), 1u);
        EXPECT_NEAR(tones[0].start_ms, 50, 0.1);
        EXPECT_NEAR(tones[0].length_ms, 100, 0.5);
        EXPECT_NEAR(tones[0].frequency_hz, 2000, 1);
    }
}

TEST_F(TonecapFile, RefusesAWaveFileOfAnotherFormatOrWithoutData) {
    const std::vector<int16_t> samples(100, 0);
    tonecap::recording rec;
    std::string error;
    write(wave_file(samples, 44100, 1, 3, 32));  // 32-bit float
    EXPECT_FALSE(tonecap::read_capture(path, rec, error));
    EXPECT_NE(error.find("not 16-bit PCM"), std::string::npos) << error;
    std::vector<uint8_t> cut = wave_file(samples, 44100, 1);
    cut.resize(12);  // RIFF header only
    write(cut);
    EXPECT_FALSE(tonecap::read_capture(path, rec, error));
    EXPECT_NE(error.find("without a"), std::string::npos) << error;
}

}  // namespace
