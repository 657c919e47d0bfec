// A resident program gives back everything past its resident part when it
// stays resident, and the next program loads there.  So nothing in the
// resident part may lead past it: no code may refer to an address beyond
// it, and no data in it may hold the address of code beyond it (a function
// pointer in a table that resident code calls through).  Data in the
// resident part may name data beyond it: the installer's table names its
// texts, which only the installer reads.
//
// And the roots that the program names (dos_program(... RESIDENT ...)), the
// entries that come into it only through addresses written at run time,
// lie in the resident part themselves: no relocation in the resident part
// leads to them, so the check above cannot see one that was left out.
//
// Every program built with a resident part is checked; the build passes the
// list (tests/resident/CMakeLists.txt), so a new one needs no change here.
#include <gtest/gtest.h>

#include <sstream>

#include "elf/elf_image.h"

namespace {

struct resident_program {
    std::string name, elf;
    std::vector<std::string> roots;
};

std::vector<resident_program> resident_programs() {
    std::vector<resident_program> list;
    std::stringstream all(RESIDENT_PROGRAMS);
    for (std::string item; std::getline(all, item, ',');) {
        const size_t eq = item.find('='), eq2 = item.find('=', eq + 1);
        if (eq == std::string::npos || eq2 == std::string::npos) continue;
        resident_program p{item.substr(0, eq), item.substr(eq + 1, eq2 - eq - 1), {}};
        std::stringstream roots(item.substr(eq2 + 1));
        for (std::string root; std::getline(roots, root, '+');) p.roots.push_back(root);
        list.push_back(p);
    }
    return list;
}

TEST(ResidentPrograms, TickhornIsAmongThoseChecked) {
    bool found = false;
    for (const auto &p : resident_programs()) found |= p.name == "tickhorn";
    EXPECT_TRUE(found) << "the build passed no list of resident programs: " << RESIDENT_PROGRAMS;
}

const elf_symbol *function_named_at(const elf_image &image, uint32_t address) {
    for (const auto &s : image.symbols)
        if (s.function && s.value == address) return &s;
    return nullptr;
}

void PrintTo(const resident_program &p, std::ostream *os) { *os << p.name; }

class ResidentImage : public testing::TestWithParam<resident_program> {};

TEST_P(ResidentImage, WhatStaysResidentLeadsOnlyToResidentMemory) {
    elf_image image;
    std::string error;
    ASSERT_TRUE(image.load(GetParam().elf, error)) << error;
    const auto resident_end = image.find("__resident_end"), stack_top = image.find("private_stack_top");
    ASSERT_TRUE(resident_end && stack_top);
    const auto stack = image.find("private_stack");
    ASSERT_TRUE(stack);
    if (*stack >= 0x100) {
        EXPECT_EQ(*resident_end, *stack_top) << "the private stack ends the resident part, or starts in the PSP";
    } else {
        EXPECT_GE(*stack, 0x5Cu) << "a private stack in the PSP stays clear of the fields DOS keeps";
        // Beyond the PSP it may cover only the start-up's entry jump, which
        // has run before anything is resident.
        for (const auto &s : image.symbols)
            if (s.value >= 0x100 && s.value < *stack_top && s.size != 0 && s.name != "_start")
                ADD_FAILURE() << s.name << " at " << std::hex << s.value << " lies inside the private stack";
    }
    ASSERT_FALSE(image.references.empty()) << "linked without --emit-relocs?";

    for (const auto &ref : image.references) {
        if (ref.site >= *resident_end || ref.target < *resident_end) continue;
        if (const elf_symbol *fn = image.function_at(ref.site)) {
            ADD_FAILURE() << fn->name << " at " << std::hex << ref.site << " refers to " << ref.target
                          << ", past the resident part";
        } else if (const elf_symbol *target = function_named_at(image, ref.target)) {
            ADD_FAILURE() << "resident data at " << std::hex << ref.site << " holds the address of "
                          << target->name << " at " << ref.target << ", past the resident part";
        }
    }
    EXPECT_FALSE(GetParam().roots.empty());
    for (const auto &root : GetParam().roots) {
        const auto at = image.find(root);
        ASSERT_TRUE(at) << "no root " << root;
        EXPECT_LT(*at, *resident_end) << "the root " << root << " lies past the resident part";
    }
    unsigned resident_code_refs = 0;
    for (const auto &ref : image.references)
        if (ref.site < *resident_end && image.function_at(ref.site)) ++resident_code_refs;
    EXPECT_GT(resident_code_refs, 0u) << "no resident code found to check";
}

INSTANTIATE_TEST_SUITE_P(Programs, ResidentImage, testing::ValuesIn(resident_programs()),
                         [](const auto &info) { return info.param.name; });

}  // namespace
