// The one-key prompts in DOSBox-X: F1 and then Up at each of them, each
// followed by WAITKEY, which prints the first key it reads ("got q").  An
// extended key reaches a program as 00h and its scan code; the prompt takes
// both, or the next reader would get the scan code (";" for F1, "H" for
// Up) in place of its own key.
#include <gtest/gtest.h>

#include <regex>

#include "dosbox-x/dosbox_x.h"
#include "tests/support/text_files.h"

namespace {

struct prompt_case {
    const char *name;
    const char *command;
    bool installer;      // a resident copy first, whose prompt comes up
    const char *prompt;  // the prompt's last text the console shows (its ASCII part)
};

void PrintTo(const prompt_case &c, std::ostream *os) { *os << c.name; }

class PromptsInDosboxX : public ::testing::TestWithParam<prompt_case> {};

TEST_P(PromptsInDosboxX, AnExtendedKeyLeavesNothingForTheNextProgram) {
    const prompt_case &c = GetParam();
    dosbox_x::run r(c.name);
    r.program(c.command).program("WAITKEY.COM");
    r.write("PROJ/MZPEEK.EXE", read_file(std::filesystem::path(DOS_DIR) / "MZPEEK.EXE"));  // mzpeek's file to show
    if (c.installer) r.command(c.command);
    for (const char *key : {"F1", "Up"})
        r.command(c.command).keys_after(c.prompt, 300, key).command("WAITKEY.COM").keys_after("waiting", 300, "q");
    const dosbox_x::result out = r.go();
    // A scan code left behind ends a WAITKEY before its key comes, and the
    // keys after it find no one to read them: the run then ends with keys
    // left, and what each WAITKEY got shows why.
    if (out.status != dosbox_x::ok && out.status != dosbox_x::keys_left) FAIL() << out.describe();
    std::vector<std::string> got;
    const std::regex line("got (.)\r\n");
    for (auto it = std::sregex_iterator(out.console.begin(), out.console.end(), line); it != std::sregex_iterator(); ++it)
        got.push_back((*it)[1]);
    EXPECT_EQ(got, (std::vector<std::string>{"q", "q"})) << out.console;
    EXPECT_EQ(out.status, dosbox_x::ok) << out.describe();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, PromptsInDosboxX,
    ::testing::Values(prompt_case{"tickhorn", "TICKHORN.COM", true, "[U]nload or terminate?"},
                      prompt_case{"brkbell", "BRKBELL.COM", true, "(y/n)"},
                      prompt_case{"brkwatch", "BRKWATCH.COM", true, "[U]nload or terminate?"},
                      prompt_case{"memregs", "MEMREGS.COM", false, "bazz (2000 hz)=2 sec"},
                      prompt_case{"mzpeek", "MZPEEK.EXE", false, "Press any key..."}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
