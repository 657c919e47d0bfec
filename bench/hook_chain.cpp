#include "bench/hook_chain.h"

#include "bench/cpu.h"
#include "bench/dos_core.h"
#include "bench/hex.h"

namespace bench {

namespace {

uint32_t linear_of(uint32_t far) { return linear(uint16_t(far >> 16), uint16_t(far)); }

}  // namespace

std::optional<mcb_info> block_at(const std::vector<mcb_info> &chain, uint32_t address) {
    const uint32_t paragraph = address >> 4;
    for (const mcb_info &b : chain)
        if (paragraph >= b.segment && paragraph < uint32_t(b.segment) + b.size) return b;
    return std::nullopt;
}

std::string owner_name(const std::vector<mcb_info> &chain, uint16_t owner) {
    if (owner == 0) return "FREE";
    if (owner == dos_layout::dos_owner) return "DOS";
    for (const mcb_info &b : chain)
        if (b.segment == owner && !b.name.empty()) return b.name;
    return "PSP " + hex(owner, 4);
}

bool is_hook_header(const cpu &c, uint32_t far) {
    const uint32_t at = linear_of(far);
    return at + hook_signature_offset + 2 <= memory_size && c.read16(at + hook_signature_offset) == hook_signature;
}

std::vector<uint32_t> hook_chain(const cpu &c, uint32_t far) {
    std::vector<uint32_t> links{far};
    while (links.size() <= hook_walk_limit && is_hook_header(c, links.back()))
        links.push_back(c.read32(linear_of(links.back()) + hook_prev_offset));
    return links;
}

bool is_hook_link_write(const cpu &c, const std::vector<mcb_info> &chain, uint32_t address, int size) {
    if (size != 4 || address < hook_prev_offset || address + 4 > memory_size) return false;
    const uint32_t header = address - hook_prev_offset;
    if (c.read16(header + hook_signature_offset) != hook_signature) return false;
    const auto block = block_at(chain, header);
    return block && block->owner != 0;
}

}  // namespace bench
