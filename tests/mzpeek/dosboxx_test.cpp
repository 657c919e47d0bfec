// MZPEEK.EXE in DOSBox-X: the worked example byte for byte, once on the
// console (its key typed when "Press any key..." shows) and once redirected
// to a file, with the missing file's line.  A second DOS beside dosbox keeps
// the expected text from being one DOS's habit.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "dosbox-x/dosbox_x.h"
#include "mz_mutate.h"
#include "tests/support/text_files.h"

namespace {

TEST(MzpeekInDosboxX, WorkedExampleOnTheConsoleAndInAFileAndTheMissingFile) {
    const mz::bytes worked = mz::worked_example();
    const std::string expected = read_file(EXPECTED_DIR "/worked-example.txt");
    ASSERT_FALSE(expected.empty());
    dosbox_x::run r("mzpeek");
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
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();
    EXPECT_EQ(out.file("OUT.TXT"), expected);
    EXPECT_EQ(out.file("MISSING.TXT"), "File proj\\mzpeek.exe not found\r\n");
    // The console saw the first start's report and the redirected ones too.
    EXPECT_EQ(out.console.substr(0, expected.size()), expected);
}

}  // namespace
