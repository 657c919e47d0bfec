// The memory-write guard: reports every guest store that a program makes
// outside what it may write.  A program's code may write the vector table,
// the BIOS data area, video memory, its own memory blocks, the blocks of the
// program it interrupted (the current PSP) and the block its stack is in.
// Code outside the arena (the bench's ROM and DOS area) is not watched; code
// running in a free block (a program DOS has taken the memory of) owns
// nothing.  A store into the `prev` of a genuine hook header of a live
// program is the chain's own write (an unload splicing itself out, see
// hook_chain.h): kept apart, as a link written, not as a stray.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

class dos;
class machine;

struct stray_write {
    uint64_t clock;
    uint16_t cs, ip;       // the storing instruction (for a DOS store, the caller of DOS)
    uint32_t address;      // linear target
    int size;
    int target_owner;      // PSP owning the target block, 0 free, -1 outside the arena
    std::string describe() const;       // "stray write of ..."
    std::string describe_link() const;  // "hook link written ..." 
};

class write_guard {
public:
    write_guard(const machine &m, const dos &d) : m_(m), dos_(d), owners_(0x10000, -1) {}
    void on_write(uint32_t address, int size);
    // DOS stores into a buffer a program gave it (function 3Fh): the same
    // rules hold for the program at caller_cs:caller_ip.
    void on_dos_store(uint32_t address, size_t size, uint16_t caller_cs, uint16_t caller_ip);
    const std::vector<stray_write> &strays() const { return strays_; }
    // The writes outside the writer's own memory that were the chain's own.
    const std::vector<stray_write> &links_written() const { return links_; }
    void clear() { strays_.clear(); links_.clear(); }

private:
    void refresh_owners();
    // May code of the program `writer` (a PSP) store at `address`?
    bool allowed(uint32_t address, int writer);
    const machine &m_;
    const dos &dos_;
    std::vector<int> owners_;   // owner PSP of each paragraph
    uint64_t generation_ = UINT64_MAX;
    std::vector<stray_write> strays_, links_;
};

}  // namespace bench
