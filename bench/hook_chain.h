// The hook headers that resident programs put in front of their handlers,
// and the chains of handlers they make on a vector.
//
// A hook header is 17 bytes: a short jump, the far address of the previous
// handler (`prev`, at offset 2), the signature "KB" (424Bh at offset 6), a
// flag byte, a reset routine and a far jump to the handler.  A vector that
// holds a header's address leads, through `prev`, to every handler hooked
// before it, down to the BIOS or DOS.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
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

// The chain's own write: a 32-bit store into the `prev` of a genuine hook
// header in memory a live program owns.  An unload that takes its header
// out of a chain where later programs hooked the vector after it writes the
// `prev` of the header in front of its own, in another program's memory.
bool is_hook_link_write(const cpu &c, const std::vector<mcb_info> &chain, uint32_t address, int size);

}  // namespace bench
