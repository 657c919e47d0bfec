// What the tests of the programs check of a whole PC: far addresses as the
// programs print them, the MCB chain as text, the guard's record of writes,
// and a register file against another.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/hex.h"
#include "bench/pc.h"

namespace test_support {

// A far address from segment and offset, and as text (SSSS:OOOO).
inline uint32_t far(uint16_t seg, uint32_t off) { return uint32_t(seg) << 16 | (off & 0xFFFF); }
using bench::far_text;

// The MCB chain as text, one block a line, for whole-chain comparisons.
inline std::string chain_text(const bench::pc &m) {
    std::string s;
    for (const auto &b : m.dos().memory().chain()) {
        char line[64];
        std::snprintf(line, sizeof line, "%04X %c owner %04X size %04X\n", b.segment, b.type, b.owner, b.size);
        s += line;
    }
    return s;
}

// A block of the MCB chain at `psp`, owned by `psp`, of `paragraphs`.
inline void expect_own_block(const bench::pc &m, uint16_t psp, uint16_t paragraphs) {
    bool found = false;
    for (const auto &b : m.dos().memory().chain())
        if (b.segment == psp) {
            found = true;
            EXPECT_EQ(b.owner, psp);
            EXPECT_EQ(b.size, paragraphs);
        }
    EXPECT_TRUE(found) << chain_text(m);
}

// No write the guard saw outside the writer's own memory, and as hook links
// exactly the 32-bit fields at `expected` (linear addresses): an unload that
// splices itself out writes the `prev` of another program's header by design.
inline void expect_no_stray_writes(const bench::pc &m, const std::vector<uint32_t> &expected = {}) {
    ASSERT_NE(m.guard(), nullptr) << "boot with the guard on";
    for (const auto &w : m.guard()->strays()) ADD_FAILURE() << "stray write: " << w.describe();
    std::vector<uint32_t> links;
    for (const auto &w : m.guard()->links_written()) links.push_back(w.address);
    std::vector<uint32_t> wanted = expected;
    std::sort(links.begin(), links.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(links, wanted) << "the hook links written";
}

// Every register of `b` as in `a`, but for EAX, ECX, EDX and EDI, which must
// hold the values given.
inline void expect_registers(const bench::registers &a, const bench::registers &b, uint32_t eax, uint32_t ecx,
                          uint32_t edx, uint32_t edi) {
    EXPECT_EQ(b.eax, eax);
    EXPECT_EQ(b.ecx, ecx);
    EXPECT_EQ(b.edx, edx);
    EXPECT_EQ(b.edi, edi);
    EXPECT_EQ(b.ebx, a.ebx);
    EXPECT_EQ(b.esi, a.esi);
    EXPECT_EQ(b.ebp, a.ebp);
    EXPECT_EQ(b.esp, a.esp);
    EXPECT_EQ(b.ds, a.ds);
    EXPECT_EQ(b.es, a.es);
    EXPECT_EQ(b.fs, a.fs);
    EXPECT_EQ(b.gs, a.gs);
    EXPECT_EQ(b.ss, a.ss);
    EXPECT_EQ(b.eflags & 0xFFFF, a.eflags & 0xFFFF);
}

}  // namespace test_support
