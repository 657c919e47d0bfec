// A resident program gives back everything past its resident part when it
// stays resident, and the next program loads there.  So no code in the
// resident part may refer to an address beyond it.
#include <gtest/gtest.h>

#include "elf/elf_image.h"

namespace {

struct resident_case {
    const char *name;
    const char *elf;
};

class ResidentImage : public testing::TestWithParam<resident_case> {};

TEST_P(ResidentImage, CodeThatStaysResidentReachesOnlyResidentMemory) {
    elf_image image;
    std::string error;
    ASSERT_TRUE(image.load(GetParam().elf, error)) << error;
    const auto resident_end = image.find("__resident_end"), stack_top = image.find("private_stack_top");
    ASSERT_TRUE(resident_end && stack_top);
    EXPECT_EQ(*resident_end, *stack_top) << "the private stack ends the resident part";
    ASSERT_FALSE(image.references.empty()) << "linked without --emit-relocs?";

    unsigned checked = 0;
    for (const auto &ref : image.references) {
        if (ref.site >= *resident_end) continue;
        const elf_symbol *fn = image.function_at(ref.site);
        if (!fn) continue;  // data: tables may name installer texts
        ++checked;
        EXPECT_LT(ref.target, *resident_end) << fn->name << " at " << std::hex << ref.site
                                            << " refers to " << ref.target << ", past the resident part";
    }
    EXPECT_GT(checked, 0u);
}

INSTANTIATE_TEST_SUITE_P(Programs, ResidentImage,
                         testing::Values(resident_case{"tickhorn", TICKHORN_ELF},
                                         resident_case{"brkbell", BRKBELL_ELF},
                                         resident_case{"brkwatch", BRKWATCH_ELF}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
