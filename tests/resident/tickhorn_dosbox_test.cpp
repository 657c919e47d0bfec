// tickhorn in a real DOS: install, let it beep, unload it with "u" from a key
// file; the memory DOS reports free and the recorded speaker tell the rest.
// Then the unload through chains that later programs made, as CHAINS prints
// them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/dosbox_recording.h"
#include "tests/support/timer_clock.h"
#include "tonecap/tonecap.h"
#include "tests/support/text_files.h"

namespace {

using test_support::tick_ms;  // one timer tick

TEST(TickhornInDosbox, BeepsTwoCyclesAndUnloadsToTheSameFreeMemory) {
    const std::string out = std::string(TEST_WORK_DIR) + "/tickhorn_dosbox";
    const std::string audio = out + ".raw";
    std::system(("rm -rf '" + out + "' '" + audio + "' && mkdir -p '" + out + "' && printf u > '" + out +
                 "/KEY_U.TXT'")
                    .c_str());
    const std::string cmd = std::string(DOSBOX_RUN) + " --out '" + out + "' --audio '" + audio +
                            "' --file " TICKHORN_COM " --file " WAITSEC_COM
                            " 'MEM > MEM1.TXT' 'TICKHORN.COM > A.TXT' 'WAITSEC.COM 13'"
                            " 'TICKHORN.COM < KEY_U.TXT > B.TXT' 'MEM > MEM2.TXT' 'WAITSEC.COM 2'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    EXPECT_EQ(read_file(out + "/A.TXT").rfind("Installed successfully with id 0, vector addr ", 0), 0u)
        << read_file(out + "/A.TXT");
    EXPECT_EQ(read_file(out + "/B.TXT"),
              "ID 0 is already used by VYRD\r\n[U]nload or terminate?\r\nUnloading\r\nSuccessfully\r\n");
    const std::string before = free_conventional(read_file(out + "/MEM1.TXT"));
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before, free_conventional(read_file(out + "/MEM2.TXT")));

    tonecap::recording rec;
    std::string error;
    ASSERT_TRUE(tonecap::read_capture(audio, rec, error)) << error;
    const auto tones = tonecap::find_tones(rec);
    // Two whole cycles, then the third tone, cut short by the unload at about
    // 13 s: the unload silences a tone that is sounding.
    ASSERT_EQ(tones.size(), 3u);
    const double divisor_hz = test_support::played_hz(2000);
    using namespace dosbox_recording;
    for (const auto &t : tones) EXPECT_NEAR(pace(t.frequency_hz, divisor_hz), 1, pace_error) << t.frequency_hz << " Hz";
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(emulated_ms(tones[k], divisor_hz), 36 * tick_ms, 36 * tick_ms * 0.02) << "tone " << k;
        const double silence = emulated_silence_ms(tones[k], divisor_hz, tones[k + 1], divisor_hz);
        EXPECT_NEAR(silence, 72 * tick_ms, 72 * tick_ms * 0.02) << "silence after tone " << k;
    }
    EXPECT_LT(emulated_ms(tones[2], divisor_hz), 36 * tick_ms * 0.9);
}

// The two new vector addresses of tickhorn's report line.
std::vector<std::string> new_addresses(const std::string &report) {
    std::smatch m;
    if (!std::regex_search(report, m, std::regex("vector addr ([0-9A-F]{4}:[0-9A-F]{4}), ([0-9A-F]{4}:[0-9A-F]{4});")))
        return {};
    return {m[1], m[2]};
}

// CHAINS output with the given addresses taken out of every chain.
std::string without(std::string chains, const std::vector<std::string> &addresses) {
    for (const auto &a : addresses)
        for (size_t at; (at = chains.find(" -> " + a)) != std::string::npos;) chains.erase(at, 4 + a.size());
    return chains;
}

TEST(TickhornInDosbox, UnloadSplicesThroughLaterHeadersAndRefusesABrokenChain) {
    const std::string out = std::string(TEST_WORK_DIR) + "/tickhorn_splice";
    std::system(("rm -rf '" + out + "' && mkdir -p '" + out + "' && printf u > '" + out + "/KEY_U.TXT'").c_str());
    const std::string cmd = std::string(DOSBOX_RUN) + " --out '" + out + "' --file " TICKHORN_COM
                            " --file " HOOKER_COM " --file " CHAINS_COM
                            " 'TICKHORN.COM > A1.TXT' 'HOOKER.COM HDR 2D 08 > H1.TXT' 'HOOKER.COM HDR 2D 08 > H2.TXT'"
                            " 'CHAINS.COM 08 2D > C1.TXT' 'TICKHORN.COM < KEY_U.TXT > U1.TXT' 'CHAINS.COM 08 2D > C2.TXT'"
                            " 'TICKHORN.COM > A2.TXT' 'HOOKER.COM RAW 2D > H3.TXT' 'CHAINS.COM 08 2D > C3.TXT'"
                            " 'TICKHORN.COM < KEY_U.TXT > U2.TXT' 'CHAINS.COM 08 2D > C4.TXT'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string prompt = "ID 0 is already used by VYRD\r\n[U]nload or terminate?\r\n";

    // Two programs hooked behind genuine headers after it: the unload takes
    // tickhorn's two headers out and leaves the rest of both chains as it was.
    const auto first = new_addresses(read_file(out + "/A1.TXT"));
    ASSERT_EQ(first.size(), 2u) << read_file(out + "/A1.TXT");
    const std::string before = read_file(out + "/C1.TXT");
    for (const auto &a : first) EXPECT_NE(before.find(" -> " + a), std::string::npos) << before;
    EXPECT_EQ(read_file(out + "/U1.TXT"), prompt + "Unloading\r\nSuccessfully\r\n");
    EXPECT_EQ(read_file(out + "/C2.TXT"), without(before, first));

    // A hook without a header in front of it: refused, and nothing changes.
    const auto second = new_addresses(read_file(out + "/A2.TXT"));
    ASSERT_EQ(second.size(), 2u) << read_file(out + "/A2.TXT");
    EXPECT_EQ(read_file(out + "/U2.TXT"), prompt + "Unloading\r\nUnloading failed, nothing changed\r\n");
    EXPECT_EQ(read_file(out + "/C4.TXT"), read_file(out + "/C3.TXT"));
    EXPECT_NE(read_file(out + "/C4.TXT").find("8: " + second[1]), std::string::npos) << read_file(out + "/C4.TXT");
}

}  // namespace
