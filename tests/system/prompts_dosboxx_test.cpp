// The one-key prompts in DOSBox-X, each met by an extended key
// (tests/system/extended_key_prompts.h).
#include <gtest/gtest.h>

#include "dosbox-x/dosbox_x.h"
#include "tests/system/extended_key_prompts.h"

namespace {

using extended_key_prompts::prompt_case;

class PromptsInDosboxX : public ::testing::TestWithParam<prompt_case> {};

TEST_P(PromptsInDosboxX, AnExtendedKeyLeavesNothingForTheNextProgram) {
    extended_key_prompts::run_story<dosbox_x::run>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Programs, PromptsInDosboxX, ::testing::ValuesIn(extended_key_prompts::cases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
