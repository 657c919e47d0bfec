// The one-key prompts in FreeDOS: F1 and then Up at each of them, each
// followed by WAITKEY, which prints the first key it reads ("got q").  An
// extended key reaches a program as 00h and its scan code; the prompt takes
// both, or the next reader would get the scan code (";" for F1, "H" for
// Up) in place of its own key.  And an unload brkbell refuses (a hook
// without a header in front of it on INT 2Dh): its Russian line after
// "Unloading", in code page 866 on the screen, exit code 2, and the memory
// as it was.
#include <regex>

#include "freedos/freedos_test.h"
#include "tests/support/cp866.h"
#include "tests/support/text_files.h"

namespace {

using test_support::cp866;

struct prompt_case {
    const char *name;
    const char *command;
    bool installer;      // a resident copy first, whose prompt comes up
    const char *prompt;  // the prompt's last text on the screen (its ASCII part)
};

void PrintTo(const prompt_case &c, std::ostream *os) { *os << c.name; }

class PromptsInFreedos : public freedos::test, public ::testing::WithParamInterface<prompt_case> {};

TEST_P(PromptsInFreedos, AnExtendedKeyLeavesNothingForTheNextProgram) {
    const prompt_case &c = GetParam();
    freedos::run r(c.name);
    r.program(c.command).program("WAITKEY.COM");
    r.write("PROJ/MZPEEK.EXE", read_file(std::filesystem::path(DOS_DIR) / "MZPEEK.EXE"));  // mzpeek's file to show
    if (c.installer) r.command(c.command);
    for (const char *key : {"F1", "Up"})
        r.command(c.command).keys_after(c.prompt, 300, key).command("WAITKEY.COM").keys_after("waiting", 300, "q");
    const freedos::result out = r.go();
    // A scan code left behind ends a WAITKEY before its key comes, and the
    // keys after it find no one to read them: the run then ends with keys
    // left, and what each WAITKEY got shows why.
    if (out.status != freedos::ok && out.status != freedos::keys_left) FAIL() << out.describe();
    std::vector<std::string> got;
    const std::regex line("got (.)\r\n");
    for (auto it = std::sregex_iterator(out.console.begin(), out.console.end(), line); it != std::sregex_iterator(); ++it)
        got.push_back((*it)[1]);
    EXPECT_EQ(got, (std::vector<std::string>{"q", "q"})) << out.console;
    EXPECT_EQ(out.status, freedos::ok) << out.describe();
    for (size_t k = c.installer ? 1 : 0; k < out.commands.size(); k += 2)
        EXPECT_EQ(out.commands[k].exit_code, 0) << out.commands[k].line << ": the key is any other key";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, PromptsInFreedos,
    ::testing::Values(prompt_case{"tickhorn", "TICKHORN.COM", true, "[U]nload or terminate?"},
                      prompt_case{"brkbell", "BRKBELL.COM", true, "(y/n)"},
                      prompt_case{"brkwatch", "BRKWATCH.COM", true, "[U]nload or terminate?"},
                      prompt_case{"memregs", "MEMREGS.COM", false, "bazz (2000 hz)=2 sec"},
                      prompt_case{"mzpeek", "MZPEEK.EXE", false, "Press any key..."}),
    [](const auto &info) { return std::string(info.param.name); });

using RefusedUnloadInFreedos = freedos::test;

TEST_F(RefusedUnloadInFreedos, BrkbellSaysItFailedInRussianEndsWithCode2AndChangesNothing) {
    freedos::run r("brkbell_refused");
    r.program("BRKBELL.COM").program("HOOKER.COM").program("FREEMEM.COM");
    r.command("BRKBELL.COM")
        .command("HOOKER.COM RAW 2D")
        .command("FREEMEM.COM")
        .command("BRKBELL.COM")
        .keys_after("(y/n)", 300, "y")
        .command("FREEMEM.COM");
    const freedos::result out = r.go();
    ASSERT_EQ(out.status, freedos::ok) << out.describe();
    ASSERT_EQ(out.commands.size(), 5u) << out.describe();
    EXPECT_EQ(out.commands[3].exit_code, 2) << "the refused unload's code";

    const std::string refused = crlf(cp866("ID 0 уже занят VYRD\nВыгрузить? (y/n)\n"
                                           "Выгружается...\nВыгрузка не удалась, ничего не изменено\n"));
    std::smatch m;
    const std::string free_block = "(largest free block: [0-9]+ paragraphs)\r\n";
    const std::regex transcript("[^]*\r\n" + free_block + "([^]*)" + free_block);
    ASSERT_TRUE(std::regex_match(out.console, m, transcript)) << out.console;
    EXPECT_EQ(m[2].str(), refused) << "the prompt and the refusal, byte for byte in code page 866";
    EXPECT_EQ(m[1], m[3]) << "the memory as it was";
}

}  // namespace
