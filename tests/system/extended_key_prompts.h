// The one-key prompts on a DOS of the runners' (DOSBox-X, FreeDOS): F1 and
// then Up at each of them, each followed by WAITKEY, which prints the first
// key it reads ("got q").  An extended key reaches a program as 00h and its
// scan code; the prompt takes both, or the next reader would get the scan
// code (";" for F1, "H" for Up) in place of its own key.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "runner-common/runner_process.h"
#include "tests/support/text_files.h"

namespace extended_key_prompts {

struct prompt_case {
    const char *name;
    const char *command;
    bool installer;      // a resident copy first, whose prompt comes up
    const char *prompt;  // the prompt's last text on the console (its ASCII part)
};

inline void PrintTo(const prompt_case &c, std::ostream *os) { *os << c.name; }

const prompt_case cases[] = {
    {"tickhorn", "TICKHORN.COM", true, "[U]nload or terminate?"},
    {"brkbell", "BRKBELL.COM", true, "(y/n)"},
    {"brkwatch", "BRKWATCH.COM", true, "[U]nload or terminate?"},
    {"memregs", "MEMREGS.COM", false, "bazz (2000 hz)=2 sec"},
    {"mzpeek", "MZPEEK.EXE", false, "Press any key..."},
};

// The story on the runner Run (dosbox_x::run, freedos::run); what each
// WAITKEY got checked, and the run's result given back.
template <class Run>
auto run_story(const prompt_case &c) {
    using namespace runner_process::statuses;
    Run r(c.name);
    r.program(c.command).program("WAITKEY.COM");
    r.write("PROJ/MZPEEK.EXE", read_file(std::filesystem::path(DOS_DIR) / "MZPEEK.EXE"));  // mzpeek's file to show
    if (c.installer) r.command(c.command);
    for (const char *key : {"F1", "Up"})
        r.command(c.command).keys_after(c.prompt, 300, key).command("WAITKEY.COM").keys_after("waiting", 300, "q");
    const auto out = r.go();
    // A scan code left behind ends a WAITKEY before its key comes, and the
    // keys after it find no one to read them: the run then ends with keys
    // left, and what each WAITKEY got shows why.
    if (out.status != ok && out.status != keys_left) ADD_FAILURE() << out.describe();
    std::vector<std::string> got;
    const std::regex line("got (.)\r\n");
    for (auto it = std::sregex_iterator(out.console.begin(), out.console.end(), line); it != std::sregex_iterator(); ++it)
        got.push_back((*it)[1]);
    EXPECT_EQ(got, (std::vector<std::string>{"q", "q"})) << out.console;
    EXPECT_EQ(out.status, ok) << out.describe();
    return out;
}

}  // namespace extended_key_prompts
