#include "mz_mutate.h"

#include <algorithm>

#include "bench/hex.h"

namespace mz {

namespace {

// splitmix64: a small generator with a fixed output sequence for each seed.
class random {
public:
    explicit random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number from 0 to n - 1 (n > 0).
    uint32_t below(uint32_t n) { return (uint32_t)(next() % n); }
    uint16_t word() { return (uint16_t)next(); }

private:
    uint64_t state_;
};

// The well-formed files that damage starts from.  A table long enough to
// be read in two pieces is slow to print, so it comes up in 1 run of 64.
bytes base_file(random &rng, std::string &what) {
    const uint32_t pick = rng.below(64);
    if (pick == 0) {
        what = "1001 entries";
        return numbered_table(1001);
    }
    if (pick < 17) {
        what = "worked example";
        return worked_example();
    }
    const uint16_t n = (uint16_t)rng.below(40);
    what = std::to_string(n) + " entries";
    return numbered_table(n);
}

// Values at which a header word or an entry changes meaning: zero, the ends
// of the signed and unsigned ranges, the size of the buffer for entries, and
// places near the end of this file.
uint16_t edge_value(random &rng, const bytes &file) {
    const uint32_t size = (uint32_t)file.size();
    const uint16_t values[] = {0,    1,    2,    0x1B,     0x1C,     27,       28,       999,      1000,
                               1001, 5000, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF, (uint16_t)size, (uint16_t)(size - 1),
                               (uint16_t)(size - 2), (uint16_t)(size - 4), (uint16_t)(size / 16)};
    return values[rng.below(sizeof values / sizeof values[0])];
}

uint16_t some_value(random &rng, const bytes &file) { return rng.below(2) ? edge_value(rng, file) : rng.word(); }

// A value as an assembler writes it: its hexadecimal digits, then "h".
std::string asm_hex(uint32_t v) { return bench::hex(v, 1) + "h"; }

// One step of damage; appends what it did to `what`.
void damage(random &rng, bytes &file, std::string &what) {
    const uint32_t size = (uint32_t)file.size();
    // Entries are only aimed at once the file holds a whole header.
    const bool has_header = size >= header_bytes;
    const uint32_t table = has_header ? word_at(file, 2 * table_offset) : 0;
    switch (rng.below(6)) {
    case 0: {  // a header word, the count, the table offset and the header size most often
        static const word often[] = {entry_count, table_offset, header_paras, entry_count, table_offset};
        const size_t k = rng.below(2) ? (size_t)often[rng.below(5)] : rng.below(14);
        const uint16_t v = some_value(rng, file);
        put_word(file, 2 * k, v);
        what += ", word " + std::to_string(k) + " = " + asm_hex(v);
        break;
    }
    case 1: {  // cut the file: inside the header, the table or anywhere
        uint32_t at = rng.below(size + 1);
        if (rng.below(3) == 0) at = rng.below(header_bytes + 2);
        else if (rng.below(2) && table < size) at = table + rng.below(std::min<uint32_t>(size - table, 64) + 1);
        file.resize(at);
        what += ", cut at " + asm_hex(at);
        break;
    }
    case 2: {  // an entry pointed at the last bytes of the file or past them
        if (!has_header || table + 4 > size) break;
        const uint32_t k = rng.below((size - table) / 4);
        const uint16_t paras = word_at(file, 2 * header_paras);
        const uint32_t target = size - 3 + rng.below(5);  // the last word, its second byte, the end, past it
        const uint32_t module = (uint32_t)paras * 16;
        const uint16_t seg = target >= module ? (uint16_t)((target - module) / 16) : (uint16_t)(0x10000 - paras);
        const uint16_t offs = (uint16_t)(target - target_offset({0, seg}, paras));
        put_word(file, table + 4 * k, offs);
        put_word(file, table + 4 * k + 2, seg);
        what += ", entry " + std::to_string(k) + " at " + asm_hex(target);
        break;
    }
    case 3: {  // an entry word set to any value
        if (!has_header || table + 4 > size) break;
        const uint32_t at = table + 2 * rng.below((size - table) / 2);
        const uint16_t v = some_value(rng, file);
        put_word(file, at, v);
        what += ", table word at " + asm_hex(at) + " = " + asm_hex(v);
        break;
    }
    case 4: {  // a few bytes anywhere
        for (uint32_t n = 1 + rng.below(8); n && size; --n) file[rng.below(size)] = (uint8_t)rng.next();
        what += ", bytes overwritten";
        break;
    }
    default: {  // random bytes appended
        const uint32_t n = 1 + rng.below(300);
        for (uint32_t i = 0; i < n; ++i) file.push_back((uint8_t)rng.next());
        what += ", " + std::to_string(n) + " bytes appended";
        break;
    }
    }
}

}  // namespace

mutation mutate(uint64_t seed) {
    random rng(seed);
    mutation m;
    m.file = base_file(rng, m.what);
    for (uint32_t steps = 1 + rng.below(4); steps; --steps) damage(rng, m.file, m.what);
    return m;
}

}  // namespace mz
