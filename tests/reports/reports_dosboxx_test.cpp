// The report programs in DOSBox-X.  memregs with a real Ctrl-C typed while
// its timer handler is hooked and the tone sounds: the key read takes it as
// an ordinary key, the program ends normally with code 0, INT 08h is as it
// was and the speaker falls silent at once, with no tone after.  irqtone's
// memory line against DOS's own figure, with two copies.  regsnap's BP,
// main's frame pointer, against main's frame as the bench measures it.
//
// DOSBox-X also acts on that Ctrl-C at the next console write, whoever
// makes it: EXITINFO therefore writes into a file.
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/program_bench.h"
#include "dosbox-x/dosbox_x.h"
#include "irqtone_memory.h"
#include "regsnap_frame.h"
#include "tests/support/dosbox_x_timing.h"

namespace {

using namespace dosbox_x_timing;

TEST(MemregsInDosboxX, ACtrlCWhileHookedEndsItWithInt08BackAndTheSpeakerOff) {
    dosbox_x::run r("memregs_ctrl_c");
    r.program("MEMREGS.COM").program("EXITINFO.COM").program("WAITSEC.COM");
    // The first tone lasts 36 ticks (about 1980 ms) and begins on the first
    // tick after the hook, just before the line the key follows; the key
    // comes 400 ms after that line (the console sees the text only at its
    // line end), well inside the tone; then three seconds of listening.
    constexpr unsigned key_ms = 400;
    r.command("EXITINFO.COM > BEFORE.TXT")
        .command("MEMREGS.COM")
        .keys_after("bazz (2000 hz)=2 sec", key_ms, "Ctrl-C")
        .command("EXITINFO.COM > AFTER.TXT")
        .command("WAITSEC.COM 3")
        .record();
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();

    const std::regex report(
        "MEMORY SIZE REPORT:\r\nin BIOS - 640 Kb ;\r\nfree for allocation - [0-9]+ Kb\r\n\r\n"
        "REGISTERS:\r\nAX= [0-9A-F]+\r\nBX= [0-9A-F]+\r\nCX= [0-9A-F]+\r\nDX= [0-9A-F]+\r\n"
        "SI= [0-9A-F]+\r\nDI= [0-9A-F]+\r\nSP= [0-9A-F]+\r\nBP= [0-9A-F]+\r\n"
        "\r\nMode : sleep=4 sec; bazz \\(2000 hz\\)=2 sec\r\nPress any key to exit \\.\\.\\.");
    EXPECT_TRUE(std::regex_search(out.console, report)) << out.console;

    std::smatch before, after;
    const std::regex info("INT 08h ([0-9A-F]{4}:[0-9A-F]{4}), last exit code ([0-9]+) type ([0-9]+)\r\n");
    const std::string b = out.file("BEFORE.TXT"), a = out.file("AFTER.TXT");
    ASSERT_TRUE(std::regex_match(b, before, info)) << b;
    ASSERT_TRUE(std::regex_match(a, after, info)) << a;
    EXPECT_EQ(after[1], before[1]) << "INT 08h as before";
    EXPECT_EQ(after[2], "0") << "exit code";
    EXPECT_EQ(after[3], "0") << "a normal end: the Ctrl-C was a key";

    const auto tones = out.tones();
    ASSERT_EQ(tones.size(), 1u) << "no tone after the key";
    EXPECT_GT(tones[0].length_ms, key_ms - tick_ms - key_error_ms);
    EXPECT_LT(tones[0].length_ms, key_ms + key_error_ms) << "silent as the key comes";
}

// FREEMEM before each copy gives DOS's figure for the block the copy gets
// (irqtone_memory.h); the second copy gets what the first left.
TEST(IrqtoneInDosboxX, TheMemoryLineIsTwiceWhatLiesPastItsSegmentInTheBlockDosGave) {
    dosbox_x::run r("irqtone_memory");
    r.program("IRQTONE.COM").program("FREEMEM.COM");
    r.command("FREEMEM.COM").command("IRQTONE.COM").command("FREEMEM.COM").command("IRQTONE.COM");
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();
    const std::regex pair("(largest free block: [0-9]+ paragraphs)\r\n(The RAM memory ammount is [0-9]+)\r\n");
    std::vector<std::pair<std::string, std::string>> runs;
    for (auto it = std::sregex_iterator(out.console.begin(), out.console.end(), pair); it != std::sregex_iterator(); ++it)
        runs.push_back({(*it)[1], (*it)[2]});
    ASSERT_EQ(runs.size(), 2u) << out.console;
    EXPECT_NE(runs[0].first, runs[1].first) << "less free for the second copy";
    const uint32_t freemem = test_support::symbol("FREEMEM.COM", "__mem_paras"), segment = test_support::symbol("IRQTONE.COM", "__stack_top");
    for (const auto &[free, line] : runs) {
        const uint32_t block = report_tests::block_from_freemem(free, freemem);
        EXPECT_GT(block, 0u) << free;
        EXPECT_EQ(line, report_tests::irqtone_ram_line(block, segment)) << free;
    }
}

// regsnap's BP is main's frame pointer in DOSBox-X too (regsnap_frame.h).
class RegsnapInDosboxX : public test_support::program_bench {};

TEST_F(RegsnapInDosboxX, BpIsMainsFramePointerInsideMainsFrame) {
    const report_tests::main_frame frame = report_tests::regsnap_main_frame(boot({"REGSNAP.COM"}));
    report_tests::expect_regsnap_bp_in<dosbox_x::run>(frame);
}

}  // namespace
