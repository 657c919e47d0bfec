// The hook headers that resident programs put in front of their handlers,
// and the chains of handlers they make on a vector.
//
// A hook header is 17 bytes: a short jump, the far address of the previous
// handler (`prev`, at offset 2), the signature "KB" (424Bh at offset 6), a
// flag byte, a reset routine and a far jump to the handler.  A vector that
// holds a header's address leads, through `prev`, to every handler hooked
// before it, down to the BIOS or DOS.  A handler without a header names no
// next handler the bench can read; what the vector held when its program
// wrote the handler there (vector_watch) is the chain's way on.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bench/dos_memory.h"

namespace bench {

class cpu;

constexpr uint16_t hook_prev_offset = 2;
constexpr uint16_t hook_signature_offset = 6;
constexpr uint16_t hook_signature = 0x424B;
constexpr unsigned hook_walk_limit = 64;  // links followed at most (a chain may loop)

// The memory block (from the MCB chain) that holds a linear address; none
// outside the arena.
std::optional<mcb_info> block_at(const std::vector<mcb_info> &chain, uint32_t address);

// The name of a block's owner: the program's name (from the MCB of its
// PSP's block), FREE for owner 0, DOS for DOS's own.
std::string owner_name(const std::vector<mcb_info> &chain, uint16_t owner);

// Does a genuine hook header begin at this far address (segment in the high word)?
bool is_hook_header(const cpu &c, uint32_t far);

// A chain as a vector (or a `prev`) leads along it: the far address it
// holds, then each header's `prev` while the address is a header's.
std::vector<uint32_t> hook_chain(const cpu &c, uint32_t far);

// The vector table as the bench saw it change between slices of execution:
// for each slot and each value written into it, what the slot held before,
// and the program (its PSP) that was running when the change was first
// seen.  A change is taken where interrupts are enabled: a program that
// writes a vector with interrupts off has written it whole there (a look
// with them off only notes who was running).  Of the same value written
// into the same slot by the same program, the last write is kept.
class vector_watch {
public:
    // The table as it is now is the one to see changes against.
    void start(const cpu &c);
    // A look between two slices, `current_psp` running.
    void look(const cpu &c, uint16_t current_psp);
    // What slot n held when the program `psp` last wrote `handler` into it.
    std::optional<uint32_t> held_before(uint8_t n, uint32_t handler, uint16_t psp) const;

private:
    std::array<uint32_t, 256> seen_{};
    std::array<int32_t, 256> first_seen_by_{};  // PSP running when a change not taken yet was first seen, or -1
    bool pending_ = false;
    std::map<std::tuple<uint8_t, uint32_t, uint16_t>, uint32_t> before_;  // (slot, value, PSP): the value before
};

// The chain's own write: a 32-bit store into the `prev` of a genuine hook
// header in memory a live program owns.  An unload that takes its header
// out of a chain where later programs hooked the vector after it writes the
// `prev` of the header in front of its own, in another program's memory.
bool is_hook_link_write(const cpu &c, const std::vector<mcb_info> &chain, uint32_t address, int size);

}  // namespace bench
