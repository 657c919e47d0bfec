// Tone intervals recovered from synthesized speaker recordings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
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

// The pieces one after another around `offset`, the wave `amplitude` either
// side.  Each sample is the mean of the signal over its sampling interval, so
// edges between samples come out as soft steps, as in a band-limited
// recording.
tonecap::recording synthesize(const std::vector<piece> &pieces, int amplitude, int offset) {
    constexpr int sub = 16;
    tonecap::recording rec;
    for (const piece &p : pieces) {
        const size_t count = (size_t)std::lround(p.ms * rate / 1000);
        for (size_t n = 0; n < count; ++n) {
            double sum = 0;
            for (int k = 0; k < sub; ++k) {
                const double t = (n + (k + 0.5) / sub) / rate;  // seconds into the piece
                sum += p.hz == 0 ? p.rest : std::fmod(t * p.hz, 1.0) < 0.5 ? amplitude : -amplitude;
            }
            rec.samples.push_back((int16_t)std::lround(offset + sum / sub));
        }
    }
    return rec;
}

// The tones the pieces hold, with where they start.
std::vector<tonecap::tone> tones_in(const std::vector<piece> &pieces) {
    std::vector<tonecap::tone> out;
    double at = 0;
    for (const piece &p : pieces) {
        if (p.hz != 0) out.push_back({at, p.ms, p.hz});
        at += p.ms;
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
         {{40, 0, -800}, {1000, 50, 0}, {100, 0, -800}, {200, 4000, 0}, {40, 0, -800}},
         800, 0},
        {"a short gap between equal tones",
         {{20, 0, -5000}, {100, 1600.4, 0}, {20, 0, -5000}, {100, 1600.4, 0}, {20, 0, -5000}},
         5000, 0},
        {"retuned with no gap",
         {{20, 0, -5000}, {300, 1000.15, 0}, {300, 2000.3, 0}, {20, 0, -5000}},
         5000, 0},
    };
    for (const auto &c : cases) {
        const auto expected = tones_in(c.pieces);
        const auto found = tonecap::find_tones(synthesize(c.pieces, c.amplitude, c.offset));
        ASSERT_EQ(found.size(), expected.size()) << c.what;
        for (size_t i = 0; i < found.size(); ++i) {
            // The wave does not show where in its last half period a tone
            // ends, nor, after a retune, where in the half period before.
            const double period_ms = 1000 / expected[i].frequency_hz;
            EXPECT_NEAR(found[i].start_ms, expected[i].start_ms, period_ms) << c.what << ", tone " << i;
            EXPECT_NEAR(found[i].length_ms, expected[i].length_ms, period_ms) << c.what << ", tone " << i;
            EXPECT_NEAR(found[i].frequency_hz, expected[i].frequency_hz, expected[i].frequency_hz * 1e-3)
                << c.what << ", tone " << i;
        }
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
    std::string path = ::testing::TempDir() + "tonecap_test.raw";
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

}  // namespace
