// HOTLOG on FreeDOS, a real DOS kernel on a real PC BIOS: the hot key while
// a program runs without DOS (the tick does the work: the program's own
// extended error, DTA and PSP come back), while a program waits for a key
// inside DOS with keys typed around it (they arrive in order, the hot key
// itself never), and the unload's count.
#include <regex>

#include "freedos/freedos_test.h"

namespace {

using HotlogInFreedos = freedos::test;

TEST_F(HotlogInFreedos, WritesALineWhereverTheKeyComesAndLeavesTheProgramInFrontAsItWas) {
    freedos::run r("hotlog");
    r.program("HOTLOG.COM").program("POPPREY.COM").program("KEYS.COM");
    r.command("HOTLOG.COM")
        .keys_after("HOTLOG.TXT", 1500, "Ctrl-Alt-L")
        .command("POPPREY.COM SPIN 60")
        .keys_after("PSP kept", 2000, "a,b,Ctrl-Alt-L,c,q")
        .command("KEYS.COM")
        .command("HOTLOG.COM")
        .keys_after("any other key", 1000, "u")
        .timeout(90);
    const freedos::result out = r.go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();
    EXPECT_NE(out.console.find("error 6, DTA kept, PSP kept\r\n61 62 63 71"), std::string::npos) << out.console;
    EXPECT_NE(out.console.find("Unloading\r\nHOTLOG wrote 2 lines\r\nUnloaded"), std::string::npos) << out.console;
    // The machine's clock starts at 00:00:00; the row of the second is KEYS's
    // "61 62 " without its blank.
    EXPECT_TRUE(std::regex_match(out.file("HOTLOG.TXT"),
                                 std::regex("2024-03-15 00:00:[0-5][0-9] \r\n2024-03-15 00:00:[0-5][0-9] 61 62\r\n")))
        << out.file("HOTLOG.TXT");
}

}  // namespace
