// The one-key prompts in FreeDOS, each met by an extended key
// (tests/system/extended_key_prompts.h), each prompt's answer the exit code
// of "any other key".  And an unload brkbell refuses (a hook
// without a header in front of it on INT 2Dh): its Russian line after
// "Unloading", in code page 866 on the screen, exit code 2, and the memory
// as it was.
#include <regex>

#include "freedos/freedos_test.h"
#include "tests/support/cp866.h"
#include "tests/system/extended_key_prompts.h"
#include "tests/support/text_files.h"

namespace {

using test_support::cp866;

using extended_key_prompts::prompt_case;

class PromptsInFreedos : public freedos::test, public ::testing::WithParamInterface<prompt_case> {};

TEST_P(PromptsInFreedos, AnExtendedKeyLeavesNothingForTheNextProgram) {
    const prompt_case &c = GetParam();
    const freedos::result out = extended_key_prompts::run_story<freedos::run>(c);
    for (size_t k = c.installer ? 1 : 0; k < out.commands.size(); k += 2)
        EXPECT_EQ(out.commands[k].exit_code, 0) << out.commands[k].line << ": the key is any other key";
}

INSTANTIATE_TEST_SUITE_P(Programs, PromptsInFreedos, ::testing::ValuesIn(extended_key_prompts::cases),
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
