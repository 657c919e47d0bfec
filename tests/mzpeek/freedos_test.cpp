// MZPEEK.EXE in FreeDOS: the worked example byte for byte, once on the
// console (its key typed when "Press any key..." shows) and once redirected
// to a file, with the missing file's line.  A real DOS kernel beside dosbox
// and DOSBox-X keeps the expected text from being one emulator's habit.
#include "freedos/freedos_test.h"
#include "mz_mutate.h"
#include "tests/support/text_files.h"

namespace {

using MzpeekInFreedos = freedos::test;

// The console is the screen's text: DOS writes a tab there as spaces to the
// next column of eight.
std::string tabs_expanded(const std::string &text) {
    std::string out;
    size_t column = 0;
    for (const char c : text) {
        if (c == '\t') {
            do out += ' ';
            while (++column % 8);
            continue;
        }
        out += c;
        column = (c == '\r' || c == '\n') ? 0 : column + 1;
    }
    return out;
}

TEST_F(MzpeekInFreedos, WorkedExampleOnTheConsoleAndInAFileAndTheMissingFile) {
    const mz::bytes worked = mz::worked_example();
    const std::string expected = read_file(EXPECTED_DIR "/worked-example.txt");
    ASSERT_FALSE(expected.empty());
    freedos::run r("mzpeek");
    r.program("MZPEEK.EXE")
        .write("PROJ/MZPEEK.EXE", std::string(worked.begin(), worked.end()))
        .write("KEY.TXT", "x")
        .command("MZPEEK.EXE")
        .keys_after("Press any key...", 100, "x")
        .command("MZPEEK.EXE < KEY.TXT > OUT.TXT")
        .command("MD EMPTY")
        .command("CD EMPTY")
        .command("..\\MZPEEK.EXE > ..\\MISSING.TXT")
        .command("CD ..");
    const freedos::result out = r.go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();
    ASSERT_EQ(out.commands.size(), 6u) << out.describe();
    EXPECT_EQ(out.commands[0].exit_code, 0);
    EXPECT_EQ(out.commands[1].exit_code, 0);
    EXPECT_NE(out.commands[4].exit_code, 0) << "the missing file";
    EXPECT_EQ(out.file("OUT.TXT"), expected);
    EXPECT_EQ(out.file("MISSING.TXT"), "File proj\\mzpeek.exe not found\r\n");
    // The console saw the first start's report.
    const std::string on_screen = tabs_expanded(expected);
    EXPECT_EQ(out.console.substr(0, on_screen.size()), on_screen) << out.console;
}

}  // namespace
