// The header at the start of an MZ (.EXE) file: fourteen little-endian words,
// then (at `relocation_table`) the relocation entries, each an offset and a
// segment relative to the load module.  The load module starts at
// 16 * `header_paragraphs` in the file and runs to the size that `pages` and
// `last_page_bytes` give.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace bench {

struct mz_header {
    uint16_t signature;          // "MZ" (5A4Dh); DOS takes "ZM" as well
    uint16_t last_page_bytes;    // bytes used in the last 512-byte page, 0: all of it
    uint16_t pages;              // 512-byte pages of the file, the last one counted even if partly used
    uint16_t relocations;        // entries in the relocation table
    uint16_t header_paragraphs;  // size of the header, the table included
    uint16_t min_extra;          // paragraphs the program needs beyond the load module
    uint16_t max_extra;          // paragraphs it asks for beyond the load module
    uint16_t ss;                 // initial SS, relative to the load module
    uint16_t sp;
    uint16_t checksum;
    uint16_t ip;
    uint16_t cs;                 // relative to the load module
    uint16_t relocation_table;   // file offset of the first entry
    uint16_t overlay;            // 0 for the main program

    static constexpr size_t size = 28;
    static constexpr uint16_t magic = 0x5A4D;

    // The header at the start of `bytes`; nothing when fewer than 28 bytes.
    static std::optional<mz_header> read(const uint8_t *bytes, size_t n) {
        if (n < size) return std::nullopt;
        mz_header h;
        std::memcpy(&h, bytes, size);
        return h;
    }
    // Stores the 28 bytes at `out`.
    void write(uint8_t *out) const { std::memcpy(out, this, size); }
    bool signed_mz() const { return signature == magic || signature == 0x4D5A; }
    // The file's size as the header gives it, header included.
    uint32_t file_bytes() const { return pages * 512u - (last_page_bytes ? 512u - last_page_bytes : 0u); }
    uint32_t header_bytes() const { return header_paragraphs * 16u; }
};

// The file's words are little-endian, as the host's: the struct is the file's bytes.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
static_assert(sizeof(mz_header) == mz_header::size);
static_assert(offsetof(mz_header, signature) == 0x00);
static_assert(offsetof(mz_header, last_page_bytes) == 0x02);
static_assert(offsetof(mz_header, pages) == 0x04);
static_assert(offsetof(mz_header, relocations) == 0x06);
static_assert(offsetof(mz_header, header_paragraphs) == 0x08);
static_assert(offsetof(mz_header, min_extra) == 0x0A);
static_assert(offsetof(mz_header, max_extra) == 0x0C);
static_assert(offsetof(mz_header, ss) == 0x0E);
static_assert(offsetof(mz_header, sp) == 0x10);
static_assert(offsetof(mz_header, checksum) == 0x12);
static_assert(offsetof(mz_header, ip) == 0x14);
static_assert(offsetof(mz_header, cs) == 0x16);
static_assert(offsetof(mz_header, relocation_table) == 0x18);
static_assert(offsetof(mz_header, overlay) == 0x1A);

// One relocation entry: the word at segment:offset of the load module gets
// the load segment added.
struct mz_relocation {
    uint16_t offset;
    uint16_t segment;

    static constexpr size_t size = 4;
    static mz_relocation read(const uint8_t *bytes) {
        mz_relocation r;
        std::memcpy(&r, bytes, size);
        return r;
    }
    // Byte offset of the patched word from the start of the load module.
    uint32_t module_offset() const { return segment * 16u + offset; }
};

static_assert(sizeof(mz_relocation) == mz_relocation::size);
static_assert(offsetof(mz_relocation, offset) == 0 && offsetof(mz_relocation, segment) == 2);

}  // namespace bench
