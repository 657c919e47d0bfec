#include "bench/dos_memory.h"

#include "bench/cpu.h"

namespace bench {

char dos_memory::type_at(uint16_t mcb) const { return char(cpu_.read8(linear(mcb, 0))); }
uint16_t dos_memory::owner_at(uint16_t mcb) const { return cpu_.read16(linear(mcb, 1)); }
uint16_t dos_memory::size_at(uint16_t mcb) const { return cpu_.read16(linear(mcb, 3)); }

void dos_memory::write_mcb(uint16_t mcb, char type, uint16_t owner, uint16_t size) {
    cpu_.write8(linear(mcb, 0), uint8_t(type));
    cpu_.write16(linear(mcb, 1), owner);
    cpu_.write16(linear(mcb, 3), size);
    if (owner == 0) set_name(uint16_t(mcb + 1), "");
    ++generation_;
}

void dos_memory::set_name(uint16_t segment, const std::string &name) {
    uint8_t field[8] = {};
    for (size_t i = 0; i < name.size() && i < 8; ++i) field[i] = uint8_t(name[i]);
    cpu_.write(linear(uint16_t(segment - 1), 8), field, 8);
}

void dos_memory::format(uint16_t first_mcb, uint16_t end) {
    first_ = first_mcb;
    end_ = end;
    write_mcb(first_mcb, 'Z', 0, uint16_t(end - first_mcb - 1));
}

std::vector<mcb_info> dos_memory::chain() const {
    std::vector<mcb_info> out;
    for (uint32_t mcb = first_; mcb < end_;) {
        const char type = type_at(uint16_t(mcb));
        if (type != 'M' && type != 'Z') break;
        char name[9] = {};
        cpu_.read(linear(uint16_t(mcb), 8), name, 8);
        out.push_back({uint16_t(mcb + 1), type, owner_at(uint16_t(mcb)), size_at(uint16_t(mcb)), name});
        if (type == 'Z') break;
        mcb += 1u + size_at(uint16_t(mcb));
    }
    return out;
}

bool dos_memory::chain_valid(std::string &why) const {
    uint32_t mcb = first_;
    for (;;) {
        const char type = type_at(uint16_t(mcb));
        if (type != 'M' && type != 'Z') {
            why = "no MCB signature at segment " + std::to_string(mcb);
            return false;
        }
        const uint32_t next = mcb + 1u + size_at(uint16_t(mcb));
        if (type == 'Z') {
            if (next != end_) { why = "the last block does not end at the top of memory"; return false; }
            return true;
        }
        if (next >= end_) { why = "a block runs past the top of memory"; return false; }
        mcb = next;
    }
}

bool dos_memory::is_block(uint16_t segment) const {
    for (const mcb_info &b : chain())
        if (b.segment == segment) return true;
    return false;
}

void dos_memory::merge_free() {
    for (uint32_t mcb = first_;;) {
        const char type = type_at(uint16_t(mcb));
        if (type != 'M') return;
        const uint16_t next = uint16_t(mcb + 1u + size_at(uint16_t(mcb)));
        if (owner_at(uint16_t(mcb)) == 0 && owner_at(next) == 0) {
            write_mcb(uint16_t(mcb), type_at(next), 0, uint16_t(size_at(uint16_t(mcb)) + 1 + size_at(next)));
            continue;  // the merged block may meet another free one
        }
        mcb = next;
    }
}

std::optional<uint16_t> dos_memory::allocate(uint16_t paragraphs, uint16_t owner, dos_error &error) {
    std::string why;
    if (!chain_valid(why)) { error = dos_error::mcb_destroyed; return std::nullopt; }
    merge_free();
    for (const mcb_info &b : chain()) {
        if (b.owner != 0 || b.size < paragraphs) continue;
        const uint16_t mcb = uint16_t(b.segment - 1);
        if (b.size > paragraphs) {
            // Split: the rest becomes a free block behind the new one.
            const uint16_t rest = uint16_t(b.segment + paragraphs);
            write_mcb(rest, b.type, 0, uint16_t(b.size - paragraphs - 1));
            write_mcb(mcb, 'M', owner, paragraphs);
        } else {
            write_mcb(mcb, b.type, owner, paragraphs);
        }
        return b.segment;
    }
    error = dos_error::insufficient_memory;
    return std::nullopt;
}

std::optional<uint16_t> dos_memory::allocate_largest(uint16_t owner, uint16_t &size) {
    merge_free();
    size = largest_free();
    if (size == 0) return std::nullopt;
    for (const mcb_info &b : chain()) {
        if (b.owner == 0 && b.size == size) {
            write_mcb(uint16_t(b.segment - 1), b.type, owner, size);
            return b.segment;
        }
    }
    return std::nullopt;
}

bool dos_memory::free(uint16_t segment, dos_error &error) {
    if (!is_block(segment)) { error = dos_error::invalid_block; return false; }
    const uint16_t mcb = uint16_t(segment - 1);
    write_mcb(mcb, type_at(mcb), 0, size_at(mcb));
    merge_free();
    return true;
}

bool dos_memory::resize(uint16_t segment, uint16_t paragraphs, dos_error &error, uint16_t &largest) {
    if (!is_block(segment)) { error = dos_error::invalid_block; return false; }
    merge_free();
    const uint16_t mcb = uint16_t(segment - 1);
    const char type = type_at(mcb);
    const uint16_t owner = owner_at(mcb), size = size_at(mcb);
    uint32_t room = size;  // what the block can grow to: itself and a free block behind it
    char last_type = type;
    if (type == 'M') {
        const uint16_t next = uint16_t(segment + size);
        if (owner_at(next) == 0) { room += 1u + size_at(next); last_type = type_at(next); }
    }
    if (paragraphs > room) { error = dos_error::insufficient_memory; largest = uint16_t(room); return false; }
    if (paragraphs + 1u <= room && paragraphs != room) {
        write_mcb(uint16_t(segment + paragraphs), last_type, 0, uint16_t(room - paragraphs - 1));
        write_mcb(mcb, 'M', owner, paragraphs);
    } else {
        write_mcb(mcb, last_type, owner, uint16_t(room));
    }
    merge_free();
    return true;
}

void dos_memory::free_owned_by(uint16_t owner) {
    for (const mcb_info &b : chain())
        if (b.owner == owner) write_mcb(uint16_t(b.segment - 1), b.type, 0, b.size);
    merge_free();
}

uint16_t dos_memory::largest_free() const {
    // Adjacent free blocks count as one: DOS merges them when it allocates.
    uint32_t best = 0, run = 0;
    bool previous_free = false;
    for (const mcb_info &b : chain()) {
        if (b.owner == 0) {
            run = previous_free ? run + 1 + b.size : b.size;
            if (run > best) best = run;
            previous_free = true;
        } else {
            previous_free = false;
        }
    }
    return uint16_t(best > 0xFFFF ? 0xFFFF : best);
}

}  // namespace bench
