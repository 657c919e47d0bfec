#include "bench/memory_map.h"

#include <cstdio>

#include "bench/hex.h"
#include "bench/hook_chain.h"
#include "bench/pc.h"
#include "bench/psp.h"

namespace bench {

namespace {

// The routines of the ROM that belong to the DOS; the rest are the BIOS's.
bool dos_routine(const rom &r, uint16_t offset) {
    for (uint16_t d : {r.dos, r.terminate, r.dos_break, r.ctrl_c_default, r.critical_error, r.divide_error,
                       r.ctrl_c_raise, r.critical_raise, r.program_return, r.prompt, r.shell_break})
        if (offset == d) return true;
    return false;
}

std::string kind_of(const pc &m, const mcb_info &b) {
    if (b.owner == 0) return "free";
    if (b.owner == dos::dos_owner) return "DOS";
    if (b.segment == b.owner) return "program";
    if (b.segment == m.cpu().read16(linear(b.owner, psp_environment))) return "environment";
    return "data";
}

// A vector's chain: through the hook headers, and on from a handler without
// one with what the vector held when its program wrote the handler there
// (`from_the_write` marks each such link); it ends in the ROM, at a handler
// of which the bench saw no write, or at the walk's limit (a loop).
struct chain_link {
    uint32_t far;
    bool from_the_write;
};

std::vector<chain_link> chain_of(const pc &m, const std::vector<mcb_info> &blocks, uint8_t n) {
    std::vector<chain_link> chain;
    bool from_the_write = false;
    for (uint32_t next = m.vector(n); chain.size() <= hook_walk_limit;) {
        for (uint32_t far : hook_chain(m.cpu(), next)) {
            chain.push_back({far, from_the_write});
            from_the_write = false;
        }
        const uint32_t last = chain.back().far;
        if (last >> 16 == rom_segment) break;
        const auto block = block_at(blocks, linear(uint16_t(last >> 16), uint16_t(last)));
        const auto before = block ? m.vector_writes().held_before(n, last, block->owner) : std::nullopt;
        if (!before) break;
        next = *before;
        from_the_write = true;
    }
    return chain;
}

}  // namespace

std::string owner_of(const pc &m, uint32_t far) {
    const uint32_t at = linear(uint16_t(far >> 16), uint16_t(far));
    if (far >> 16 == rom_segment) return dos_routine(m.rom(), uint16_t(far)) ? "DOS" : "BIOS";
    const auto chain = m.dos().memory().chain();
    const auto block = block_at(chain, at);
    if (!block) return at < linear(dos::first_mcb, 0) ? "DOS" : "BIOS";
    return owner_name(chain, block->owner);
}

std::string memory_map(const pc &m) {
    const auto chain = m.dos().memory().chain();
    std::string out = "memory blocks:\n  segment  paragraphs    bytes  owner     kind\n";
    for (const mcb_info &b : chain) {
        char line[96];
        std::snprintf(line, sizeof line, "  %04X     %10u  %7u  %-8s  %s\n", b.segment, b.size, unsigned(b.size) * 16,
                      owner_name(chain, b.owner).c_str(), kind_of(m, b).c_str());
        out += line;
    }
    out += "vectors that lead into a program:\n";
    bool any = false;
    for (int n = 0; n < 256; ++n) {
        const std::vector<chain_link> links = chain_of(m, chain, uint8_t(n));
        bool into_program = false;
        for (const chain_link &l : links) {
            const auto block = block_at(chain, linear(uint16_t(l.far >> 16), uint16_t(l.far)));
            into_program = into_program || (block && block->owner != dos::dos_owner);
        }
        if (!into_program) continue;
        any = true;
        std::string line = "INT " + hex(unsigned(n), 2) + "h ";
        for (size_t k = 0; k < links.size(); ++k)
            line += (k ? " -> " : " ") + std::string(links[k].from_the_write ? "(from the write) " : "") +
                    owner_of(m, links[k].far) + " " + far_text(links[k].far);
        const uint32_t last = links.back().far;
        if (links.size() > hook_walk_limit) line += " ... (the chain goes on: a loop?)";
        else if (last >> 16 != rom_segment) line += " (no hook header here: the chain is not followed further)";
        out += line + "\n";
    }
    if (!any) out += "  none\n";
    return out;
}

}  // namespace bench
