// Measuring a resident program's handlers on the bench, for the figures
// programs: how many instructions a handler runs around the previous
// handler, how many bytes it pushes on the interrupted program's stack, and
// how deep its private stack goes.  Figures are printed, never asserted.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/elf_symbols.h"
#include "bench/pc.h"

namespace figures {

using namespace bench;

inline uint32_t symbol(const std::filesystem::path &dos_dir, const std::string &program, const std::string &name) {
    test_support::elf_symbols syms(dos_dir / "elf" / (program + ".elf"));
    auto v = syms.find(name);
    if (!v) {
        std::fprintf(stderr, "%s has no symbol %s\n", program.c_str(), name.c_str());
        std::exit(1);
    }
    return *v;
}

// The far return address on top of the stack (IP, then CS), as seg:off.
inline uint32_t return_address(const pc &m) {
    const registers r = m.regs();
    const uint32_t top = linear(r.ss, r.sp());
    return uint32_t(m.cpu().read16(top + 2)) << 16 | m.cpu().read16(top);
}

inline uint32_t here(const pc &m) { return uint32_t(m.regs().cs) << 16 | m.regs().ip; }

inline bool reach(pc &m, uint32_t at) {
    const stop s = m.run_until_address(uint16_t(at >> 16), uint16_t(at), 200);
    if (s != stop::address) std::fprintf(stderr, "did not reach %04X:%04X: %s\n", at >> 16, at & 0xFFFF, to_string(s));
    return s == stop::address;
}

struct handler_cost {
    uint64_t own = 0;       // instructions of ours: from the vector's target to the previous handler, and back
    uint64_t previous = 0;  // instructions of the previous handler and what it calls
    unsigned pushed = 0;    // deepest use of the interrupted stack below the INT frame, in bytes
    bool ok = false;
};

// With `m` stopped at the first instruction an interrupt runs (the address
// in the vector), steps one instruction at a time to the previous handler at
// `previous`, runs that to its return, and steps on until the interrupted
// program runs again.  The interrupted stack is the one of the INT frame.
inline handler_cost measure_pass(pc &m, uint32_t previous) {
    handler_cost c;
    const registers entry = m.regs();
    const uint32_t interrupted = return_address(m);
    uint16_t lowest = entry.sp();
    auto step_until = [&](uint32_t goal, uint32_t other) {
        for (int i = 0; i < 100000; ++i) {
            const uint32_t at = here(m);
            if (at == goal || at == other) return at;
            if (m.run_instructions(1) != stop::limit) return uint32_t(0);
            ++c.own;
            if (m.regs().ss == entry.ss) lowest = std::min(lowest, m.regs().sp());
        }
        return uint32_t(0);
    };
    if (step_until(previous, previous) != previous) return c;
    const uint32_t back = return_address(m);
    const uint64_t at_previous = m.instructions();
    if (!reach(m, back)) return c;
    c.previous = m.instructions() - at_previous;
    if (back != interrupted && step_until(interrupted, interrupted) != interrupted) return c;
    c.pushed = unsigned(entry.sp() - lowest);
    c.ok = true;
    return c;
}

// What one break (or one raised interrupt) costs the machine it interrupts:
// the instructions of ours (those in the handler's own code segment; the
// bench's DOS and BIOS services run a few of their own in theirs) from the
// first instruction the interrupt runs to the return into the interrupted
// program, the DOS writes (INT 21h function
// 40h) and BIOS teletype calls (INT 10h function 0Eh) among them, and the
// deepest use of the interrupted stack below the INT frame.  Left out, each
// run to its return without a count: the previous handler (a far call to
// `previous`), the tone's wait (a near call to one of `waits`, in our code
// segment; `run_wait`, when given, runs it to its return instead, false if
// it could not) and any interrupt taken meanwhile (an entry into the INT
// 08h or INT 09h handler).
struct break_cost {
    uint64_t own = 0;
    unsigned dos_writes = 0, teletype = 0;
    unsigned pushed = 0;
    bool ok = false;
};

inline uint16_t near_return(const pc &m) {
    const registers r = m.regs();
    return m.cpu().read16(linear(r.ss, r.sp()));
}

inline break_cost measure_break(pc &m, uint32_t previous, const std::vector<uint16_t> &waits,
                                const std::function<bool(pc &)> &run_wait = {}) {
    break_cost c;
    const registers entry = m.regs();
    const uint16_t ours = entry.cs;
    const uint32_t interrupted = return_address(m);
    uint16_t lowest = entry.sp();
    const uint32_t tick = m.vector(0x08), key = m.vector(0x09);
    for (int i = 0; i < 200000; ++i) {
        const uint32_t at = here(m);
        if (at == interrupted) {
            c.pushed = unsigned(entry.sp() - lowest);
            c.ok = true;
            return c;
        }
        const registers r = m.regs();
        bool wait = r.cs == ours && std::find(waits.begin(), waits.end(), r.ip) != waits.end();
        if (wait && run_wait) {
            if (!run_wait(m)) return c;
            continue;
        }
        if (wait || (previous && at == previous) || at == tick || at == key) {
            const stop s = wait ? m.run_until_address(ours, near_return(m), 400)
                                : m.run_until_address(uint16_t(return_address(m) >> 16), uint16_t(return_address(m)), 400);
            if (s != stop::address) return c;
            continue;
        }
        const uint32_t code = linear(r.cs, r.ip);
        if (m.cpu().read8(code) == 0xCD) {
            const uint8_t n = m.cpu().read8(code + 1);
            if (n == 0x21 && r.ah() == 0x40) ++c.dos_writes;
            if (n == 0x10 && r.ah() == 0x0E) ++c.teletype;
        }
        if (m.run_instructions(1) != stop::limit) return c;
        if (r.cs == ours) ++c.own;
        if (m.regs().ss == entry.ss) lowest = std::min(lowest, m.regs().sp());
    }
    return c;
}

constexpr uint8_t stack_pattern = 0xA5;

// Fills [bottom, top) of segment `seg` with the pattern.
inline void fill_stack(pc &m, uint16_t seg, uint32_t bottom, uint32_t top) {
    for (uint32_t a = bottom; a < top; ++a) m.cpu().write8(linear(seg, uint16_t(a)), stack_pattern);
}

// Bytes used below `top` since fill_stack: from the lowest byte that lost the
// pattern up to the top.
inline unsigned stack_used(const pc &m, uint16_t seg, uint32_t bottom, uint32_t top) {
    for (uint32_t a = bottom; a < top; ++a)
        if (m.cpu().read8(linear(seg, uint16_t(a))) != stack_pattern) return unsigned(top - a);
    return 0;
}

}  // namespace figures
