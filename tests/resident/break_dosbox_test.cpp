// The break programs in a real DOS: install, the second start's prompt with
// a key that does not unload, then the unload key, from key files; the
// transcripts, the vectors as the report line gives them, and the memory DOS
// reports free before the install and after the unload.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/cp866.h"
#include "tests/support/text_files.h"

namespace {

using test_support::cp866;

struct dosbox_case {
    const char *name;
    const char *com;            // path of the built program
    const char *file;           // its DOS name
    const char *stay_key, *unload_key;
    std::string report_start;   // the report line up to its first address
    std::string prompt, unloaded;
};

class BreakInDosbox : public testing::TestWithParam<dosbox_case> {};

TEST_P(BreakInDosbox, InstallsPromptsKeepsOnOtherKeysAndUnloadsToTheSameFreeMemory) {
    const dosbox_case &c = GetParam();
    const std::string out = std::string(TEST_WORK_DIR) + "/" + c.name + "_dosbox";
    std::system(("rm -rf '" + out + "' && mkdir -p '" + out + "' && printf '" + c.stay_key + "' > '" + out +
                 "/KEY_S.TXT' && printf '" + c.unload_key + "' > '" + out + "/KEY_U.TXT'")
                    .c_str());
    const std::string f = c.file;
    const std::string cmd = std::string(DOSBOX_RUN) + " --out '" + out + "' --file " + c.com + " 'MEM > MEM1.TXT' '" +
                            f + " > A.TXT' '" + f + " < KEY_S.TXT > B.TXT' '" + f + " < KEY_U.TXT > C.TXT' 'MEM > MEM2.TXT' '" +
                            f + " > D.TXT'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    const std::string report = read_file(out + "/A.TXT");
    EXPECT_EQ(report.rfind(c.report_start, 0), 0u) << report;
    EXPECT_TRUE(std::regex_match(report, std::regex(".*[0-9A-F]{4}:[0-9A-F]{4}\r\n"))) << report;
    EXPECT_EQ(read_file(out + "/B.TXT"), c.prompt);
    EXPECT_EQ(read_file(out + "/C.TXT"), c.prompt + c.unloaded);
    const std::string before = free_conventional(read_file(out + "/MEM1.TXT"));
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before, free_conventional(read_file(out + "/MEM2.TXT")));
    // After the unload the number is free again: a new start installs at 0.
    EXPECT_EQ(read_file(out + "/D.TXT").rfind(c.report_start, 0), 0u) << read_file(out + "/D.TXT");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, BreakInDosbox,
    testing::Values(
        dosbox_case{"brkbell", BRKBELL_COM, "BRKBELL.COM", "Y", "y", "ID=0, 2D=",
                    crlf(cp866("ID 0 уже занят VYRD\nВыгрузить? (y/n)\n")),
                    crlf(cp866("Выгружается...\nЗавершено\n"))},
        dosbox_case{"brkwatch", BRKWATCH_COM, "BRKWATCH.COM", "U", "u", "Installed successfully with id 0, vector addr ",
                    "ID 0 is already used by QUENTAXORESIDENT\r\n[U]nload or terminate?\r\n", "Unloading\r\nSuccessfully\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
