// dosbox-x-run as its users meet it: a command whose program is not there,
// and keys typed after a text that has no line end after it.
#include <gtest/gtest.h>

#include <string>

#include "dosbox-x/dosbox_x.h"

namespace {

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// The shell's "Bad command or filename" ends the run with status 6 and a
// line for each such command, by its number and as it was given, also when
// its output went to a file; the commands that were there are not named.
TEST(DosboxXRun, ACommandWhoseProgramIsNotThereIsNamed) {
    dosbox_x::run r("not_found");
    r.program("HELLO.COM").command("HELLO.COM").command("NOPE.COM").command("nosuch arg > X.TXT").command("HELLO.COM");
    const dosbox_x::result out = r.go();
    EXPECT_EQ(out.status, dosbox_x::not_found) << out.describe();
    EXPECT_TRUE(has(out.errors, "command 2, \"NOPE.COM\": Bad command or filename - \"NOPE.COM\"\n")) << out.errors;
    EXPECT_TRUE(has(out.errors, "command 3, \"nosuch arg > X.TXT\": Bad command or filename - \"nosuch\"\n"))
        << out.errors;
    EXPECT_FALSE(has(out.errors, "command 1,")) << out.errors;
    EXPECT_FALSE(has(out.errors, "command 4,")) << out.errors;
    EXPECT_TRUE(has(out.console, "hello\r\nworld\r\nBad command or filename - \"NOPE.COM\"\r\n")) << out.console;
}

// memregs's last line, "Press any key to exit ...", has no line end until
// the key has come: the console gets the line only then, the screen shows
// it at once.  Its keys are typed once it shows, in each of two memregs
// runs: the second one's text counts, not the first one's still on the
// screen.
TEST(DosboxXRun, KeysAfterATextWithNoLineEndAfterItAreTyped) {
    dosbox_x::run r("no_line_end");
    r.program("MEMREGS.COM").timeout(30);
    for (int k = 0; k < 2; ++k) r.command("MEMREGS.COM").keys_after("Press any key", 300, "x");
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();
    const std::string last = "\r\nPress any key to exit ...";
    const size_t first = out.console.find(last);
    ASSERT_NE(first, std::string::npos) << out.console;
    EXPECT_NE(out.console.find(last, first + last.size()), std::string::npos) << out.console;
}

// A text that came, but only just before the commands ended: the keys after
// it were not typed, and the runner says that they came too late, not that
// the text never came.
TEST(DosboxXRun, KeysLeftAfterATextThatCameSayItCame) {
    dosbox_x::run r("too_late");
    r.program("HELLO.COM").command("HELLO.COM").keys_after("world", 5000, "q");
    const dosbox_x::result out = r.go();
    EXPECT_EQ(out.status, dosbox_x::keys_left) << out.describe();
    EXPECT_TRUE(has(out.errors, "\"world\" appeared on the console")) << out.errors;
    EXPECT_FALSE(has(out.errors, "before \"world\" appeared")) << out.errors;
}

}  // namespace
