#include "bench/guard.h"

#include <cstdio>

#include "bench/hook_chain.h"
#include "bench/dos.h"
#include "bench/machine.h"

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

std::string stray_write::describe_link() const {
    char b[160];
    std::snprintf(b, sizeof b, "hook link written: 4 bytes at %05X (prev of a hook header, block of PSP %04X) by %04X:%04X at clock %llu",
                  address, unsigned(target_owner & 0xFFFF), cs, ip, (unsigned long long)clock);
    return b;
}

void write_guard::refresh_owners() {
    const dos_memory &m = dos_.memory();
    if (m.generation() == generation_) return;
    generation_ = m.generation();
    std::fill(owners_.begin(), owners_.end(), -1);
    for (const mcb_info &b : m.chain())
        for (uint32_t p = b.segment - 1u; p < uint32_t(b.segment) + b.size && p < owners_.size(); ++p)
            owners_[p] = b.owner;
}

bool write_guard::allowed(uint32_t address, int writer) {
    if (address < bios_data_end || (address >= video_begin && address < video_end)) return true;
    const int target = address < 0x100000 ? owners_[address >> 4] : -1;
    // Code running in a free block (a program that has been given back) owns
    // nothing, not even the free memory it runs in.
    if ((target == writer && writer > 0) || target == dos_.current_psp()) return true;
    // The block the stack is in: a handler pushes onto the stack of whatever it interrupted.
    const uint32_t stack = m_.cpu().stack_address();
    return target > 0 && owners_[(stack >> 4) & 0xFFFF] == target;
}

void write_guard::on_write(uint32_t address, int size) {
    if (address < bios_data_end || (address >= video_begin && address < video_end)) return;  // the common case, quickly
    refresh_owners();
    const cpu &c = m_.cpu();
    const uint32_t code = c.last_instruction();
    const int writer = owners_[(code >> 4) & 0xFFFF];
    if (writer < 0) return;  // the bench's own code (ROM, DOS area); 0: code in a free block
    if (allowed(address, writer)) return;
    std::vector<stray_write> &list =
        is_hook_link_write(c, dos_.memory().chain(), address, size) ? links_ : strays_;
    if (list.size() >= max_reports) return;
    const uint16_t cs = c.regs().cs;
    const int target = address < 0x100000 ? owners_[address >> 4] : -1;
    list.push_back({m_.now(), cs, uint16_t(code - linear(cs, 0)), address, size, target});
}

void write_guard::on_dos_store(uint32_t address, size_t size, uint16_t caller_cs, uint16_t caller_ip) {
    refresh_owners();
    const int writer = owners_[caller_cs];
    if (writer < 0) return;
    for (uint32_t a = address; a < address + size; a = (a | 15) + 1) {  // paragraph by paragraph
        if (allowed(a, writer)) continue;
        if (strays_.size() < max_reports)
            strays_.push_back({m_.now(), caller_cs, caller_ip, a, int(address + size - a),
                               a < 0x100000 ? owners_[a >> 4] : -1});
        return;  // one report for the call
    }
}

}  // namespace bench
