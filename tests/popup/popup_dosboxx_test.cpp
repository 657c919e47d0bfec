// HOTLOG in DOSBox-X: the same story as on FreeDOS.  DOSBox-X's DOS has no
// function 5D0Ah (it logs "DOS:5D:Unsupported subfunction A"), so there the
// program in front finds the work's last error (2, HOTLOG.TXT not found
// before it was made) in place of its own: its DTA and PSP come back.
#include <gtest/gtest.h>

#include <regex>

#include "dosbox-x/dosbox_x.h"

namespace {

TEST(HotlogInDosboxX, WritesALineWhereverTheKeyComesAndLeavesTheProgramInFrontAsItWas) {
    dosbox_x::run r("hotlog");
    r.program("HOTLOG.COM").program("POPPREY.COM").program("KEYS.COM");
    r.command("HOTLOG.COM")
        .keys_after("HOTLOG.TXT", 1500, "Ctrl-Alt-L")
        .command("POPPREY.COM SPIN 60")
        .keys_after("PSP kept", 1500, "a,b,Ctrl-Alt-L,c,q")
        .command("KEYS.COM")
        .command("HOTLOG.COM")
        .keys_after("any other key", 1000, "u")
        .timeout(60);
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();
    EXPECT_NE(out.console.find("DTA kept, PSP kept\r\n61 62 63 71 \r\n"), std::string::npos) << out.console;
    EXPECT_NE(out.console.find("Unloading\r\nHOTLOG wrote 2 lines\r\nUnloaded"), std::string::npos) << out.console;
    EXPECT_TRUE(std::regex_match(out.file("HOTLOG.TXT"),
                                 std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} \r\n"
                                            "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} 61 62\r\n")))
        << out.file("HOTLOG.TXT");
}

}  // namespace
