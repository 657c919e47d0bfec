#include "mz_file.h"

namespace mz {

uint16_t word_at(const bytes &file, size_t at) { return (uint16_t)(file.at(at) | file.at(at + 1) << 8); }

void put_word(bytes &file, size_t at, uint16_t w) {
    if (file.size() < at + 2) file.resize(at + 2);
    file[at] = (uint8_t)w;
    file[at + 1] = (uint8_t)(w >> 8);
}

bytes build(const header &h, const std::vector<entry> &table) {
    bytes file(header_bytes);
    h.write(file.data());
    size_t at = h.relocation_table;
    for (const entry &e : table) {
        put_word(file, at, e.offset);
        put_word(file, at + 2, e.segment);
        at += 4;
    }
    return file;
}

uint32_t target_offset(const entry &e, uint16_t header_paras) {
    return (uint32_t)(uint16_t)(e.segment + header_paras) * 16 + e.offset;
}

bytes worked_example() {
    const header h = {0x5A4D, 0x0010, 0x0019, 0x0001, 0x0020, 0x0000, 0xFFFF,
                      0x02D9, 0x0080, 0x0000, 0x0000, 0x0000, 0x003E, 0x0000};
    bytes file = build(h, {{0x0001, 0x0000}});
    put_word(file, 0x201, 0x0286);
    file.resize(0x0010 + 0x18 * 512);  // 18h whole pages and 10h bytes
    return file;
}

bytes numbered_table(uint16_t n) {
    const uint16_t paras = 2;
    // The load module starts on the first paragraph past the table; entry k
    // points at word k of it, seen from a segment that moves every 1000
    // entries so that the segments differ too.
    const uint32_t module = (0x1C + 4u * n + 15) / 16 * 16;
    const uint16_t module_seg = (uint16_t)(module / 16 - paras);
    header h = {0x5A4D, 0, 0, n, paras, 0, 0, 0, 0, 0, 0, 0, 0x1C, 0};
    std::vector<entry> table;
    for (uint16_t k = 0; k < n; ++k) {
        const uint16_t seg = (uint16_t)(module_seg + k / 1000 * 0x40);
        const uint32_t offs = module + 2u * k - (uint32_t)(seg + paras) * 16;
        table.push_back({(uint16_t)offs, seg});
    }
    bytes file = build(h, table);
    for (uint16_t k = 0; k < n; ++k) put_word(file, module + 2u * k, numbered_target_word(k));
    const uint32_t size = (uint32_t)file.size();
    put_word(file, 2, (uint16_t)(size % 512));
    put_word(file, 4, (uint16_t)((size + 511) / 512));
    return file;
}

}  // namespace mz
