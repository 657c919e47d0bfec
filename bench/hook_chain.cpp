#include "bench/hook_chain.h"

#include <cstring>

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

void vector_watch::start(const cpu &c) {
    c.read(0, seen_.data(), sizeof seen_);
    first_seen_by_.fill(-1);
    pending_ = false;
}

void vector_watch::look(const cpu &c, uint16_t current_psp) {
    std::array<uint32_t, 256> now;
    c.read(0, now.data(), sizeof now);
    if (!pending_ && std::memcmp(now.data(), seen_.data(), sizeof now) == 0) return;  // the common case, quickly
    const bool whole = c.regs().eflags & flag_interrupt;
    pending_ = false;
    for (int n = 0; n < 256; ++n) {
        if (now[n] == seen_[n]) { first_seen_by_[n] = -1; continue; }
        if (first_seen_by_[n] < 0) first_seen_by_[n] = current_psp;
        if (!whole) { pending_ = true; continue; }
        before_[{uint8_t(n), now[n], uint16_t(first_seen_by_[n])}] = seen_[n];
        seen_[n] = now[n];
        first_seen_by_[n] = -1;
    }
}

std::optional<uint32_t> vector_watch::held_before(uint8_t n, uint32_t handler, uint16_t psp) const {
    const auto found = before_.find({n, handler, psp});
    if (found == before_.end()) return std::nullopt;
    return found->second;
}

bool is_hook_link_write(const cpu &c, const std::vector<mcb_info> &chain, uint32_t address, int size) {
    if (size != 4 || address < hook_prev_offset || address + 4 > memory_size) return false;
    const uint32_t header = address - hook_prev_offset;
    if (c.read16(header + hook_signature_offset) != hook_signature) return false;
    const auto block = block_at(chain, header);
    return block && block->owner != 0;
}

}  // namespace bench
