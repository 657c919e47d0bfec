#include "bench/guard.h"

#include <cstdio>

#include "bench/pc.h"

namespace bench {

namespace {

constexpr uint32_t bios_data_end = 0x500;
constexpr uint32_t video_begin = 0xB8000, video_end = 0xC0000;
constexpr size_t max_reports = 1000;

}  // namespace

std::string stray_write::describe() const {
    char b[160];
    std::snprintf(b, sizeof b, "stray write of %d bytes at %05X (block of PSP %04X) by %04X:%04X at clock %llu",
                  size, address, unsigned(target_owner & 0xFFFF), cs, ip, (unsigned long long)clock);
    return b;
}

void write_guard::refresh_owners() {
    const dos_memory &m = pc_.dos().memory();
    if (m.generation() == generation_) return;
    generation_ = m.generation();
    std::fill(owners_.begin(), owners_.end(), -1);
    for (const mcb_info &b : m.chain())
        for (uint32_t p = b.segment - 1u; p < uint32_t(b.segment) + b.size && p < owners_.size(); ++p)
            owners_[p] = b.owner;
}

void write_guard::on_write(uint32_t address, int size) {
    if (address < bios_data_end || (address >= video_begin && address < video_end)) return;
    refresh_owners();
    cpu &c = pc_.cpu();
    const uint32_t code = c.last_instruction();
    const int writer = owners_[(code >> 4) & 0xFFFF];
    if (writer <= 0 || code >= 0x100000) return;  // the bench's own code
    const int target = address < 0x100000 ? owners_[address >> 4] : -1;
    if (target == writer || target == pc_.dos().current_psp()) return;
    const uint32_t stack = c.stack_address();
    if (target > 0 && owners_[(stack >> 4) & 0xFFFF] == target) return;
    if (strays_.size() >= max_reports) return;
    const registers r = c.regs();
    strays_.push_back({pc_.now(), r.cs, uint16_t(code - linear(r.cs, 0)), address, size, target});
}

}  // namespace bench
