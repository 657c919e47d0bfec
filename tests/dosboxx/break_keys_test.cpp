// Ctrl-Break and Ctrl-C as the DOSBox-X runner types them, seen by BRKSEEN:
// Ctrl-Break (Ctrl+Pause) raises INT 1Bh and leaves the empty key behind,
// Ctrl-C is the key 03h and raises no INT 1Bh; DOS acts on either with
// INT 23h at the next console write.  Both in one run, one BRKSEEN start
// each.
#include <gtest/gtest.h>

#include "dosbox-x/dosbox_x.h"

namespace {

TEST(BreakKeysInDosboxX, CtrlBreakRaisesInt1BhAndCtrlCIsAKey) {
    const struct {
        const char *key, *report;
    } cases[] = {
        {"Ctrl-Break", "INT 1Bh 1, INT 23h 1, Ctrl-C keys 0, empty keys 1, other keys 0"},
        {"Ctrl-C", "INT 1Bh 0, INT 23h 1, Ctrl-C keys 1, empty keys 0, other keys 0"},
    };
    dosbox_x::run r("break_keys");
    r.program("BRKSEEN.COM");
    std::string expected;
    for (const auto &c : cases) {
        r.command("BRKSEEN.COM").keys_after("BRKSEEN: waiting", 300, c.key);
        expected += std::string("BRKSEEN: waiting\r\nBRKSEEN: done\r\n") + c.report + "\r\n";
    }
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();
    EXPECT_EQ(out.console, expected);
}

}  // namespace
