// DOS memory: the arena of memory control blocks (MCBs) in conventional
// memory.  Each block is preceded by a 16-byte MCB in the paragraph below it:
//   0  'M' (another block follows) or 'Z' (the last block)
//   1  owner: the PSP segment of the owning program, 0 for a free block
//   3  size in paragraphs, not counting the MCB
//   8  program name (8 bytes, DOS 4 and later)
// Blocks are allocated first fit; adjacent free blocks are merged.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/dos_errors.h"

namespace bench {

class cpu;

struct mcb_info {
    uint16_t segment;  // of the block itself (the MCB is one paragraph below)
    char type;         // 'M' or 'Z'
    uint16_t owner;    // PSP segment, 0 when free
    uint16_t size;     // paragraphs
    std::string name;
};

class dos_memory {
public:
    explicit dos_memory(cpu &c) : cpu_(c) {}
    // One free block from `first` (the first MCB's segment) to `end`.
    void format(uint16_t first_mcb, uint16_t end);

    // Errors: mcb_destroyed, insufficient_memory, invalid_block.
    std::optional<uint16_t> allocate(uint16_t paragraphs, uint16_t owner, dos_error &error);
    bool free(uint16_t segment, dos_error &error);
    // On failure with insufficient_memory, `largest` is the most the block can grow to.
    bool resize(uint16_t segment, uint16_t paragraphs, dos_error &error, uint16_t &largest);
    // The block in the largest free block, for a program to load into.
    std::optional<uint16_t> allocate_largest(uint16_t owner, uint16_t &size);
    void free_owned_by(uint16_t owner);
    void set_name(uint16_t segment, const std::string &name);

    uint16_t largest_free() const;
    std::vector<mcb_info> chain() const;
    bool chain_valid(std::string &why) const;
    // Bumped on every change, so that users can cache what they derive.
    uint64_t generation() const { return generation_; }

private:
    char type_at(uint16_t mcb) const;
    uint16_t owner_at(uint16_t mcb) const;
    uint16_t size_at(uint16_t mcb) const;
    void write_mcb(uint16_t mcb, char type, uint16_t owner, uint16_t size);
    void merge_free();
    bool is_block(uint16_t segment) const;

    cpu &cpu_;
    uint16_t first_ = 0, end_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace bench
