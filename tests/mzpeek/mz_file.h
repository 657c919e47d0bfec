// MZ files built in memory for mzpeek's tests: header words, a relocation
// table at the offset the header names, words at the tables' targets, and a
// file length that can cut any of them off.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/mz_header.h"

namespace mz {

using bytes = std::vector<uint8_t>;

// The header, as the bench's loader reads it; its word k is at file offset
// 2 * k, named below for the tests that set words one by one.
using header = bench::mz_header;
enum word : size_t {
    signature = offsetof(header, signature) / 2, last_page = offsetof(header, last_page_bytes) / 2,
    pages = offsetof(header, pages) / 2, entry_count = offsetof(header, relocations) / 2,
    header_paras = offsetof(header, header_paragraphs) / 2, min_extra = offsetof(header, min_extra) / 2,
    max_extra = offsetof(header, max_extra) / 2, ss = offsetof(header, ss) / 2, sp = offsetof(header, sp) / 2,
    checksum = offsetof(header, checksum) / 2, ip = offsetof(header, ip) / 2, cs = offsetof(header, cs) / 2,
    table_offset = offsetof(header, relocation_table) / 2, overlay = offsetof(header, overlay) / 2
};
constexpr size_t header_bytes = header::size;

// One relocation entry: offset first, then segment, as in the file.
using entry = bench::mz_relocation;

// The 16-bit word at byte `at`, least significant byte first; the file must
// hold both bytes.
uint16_t word_at(const bytes &file, size_t at);
// Stores w at byte `at`, growing the file with zeros as needed.
void put_word(bytes &file, size_t at, uint16_t w);

// A file with header h at offset 0 and `table` at h.relocation_table (its
// count is h.relocations, set by the caller, so that the two can disagree).
bytes build(const header &h, const std::vector<entry> &table);

// Where an entry's target lies in the file: the load module starts at
// 16 * header paragraphs and the entry's segment counts from there, the sum
// wrapping at 16 bits.
uint32_t target_offset(const entry &e, uint16_t header_paras);

// A file of the worked example's header: 0010h bytes in the last of 19h
// pages, 20h header paragraphs, max extra FFFFh, SS:SP 02D9:0080, the table
// at 3Eh.  It holds one entry, 0000:0001, whose target at 201h holds 0286h.
bytes worked_example();

// A file with n entries at table offset 1Ch and a two-paragraph header; the
// targets are distinct words in a load module behind the table, entry k
// pointing at the word whose value is 0xA000 + k (k below 4000h).
bytes numbered_table(uint16_t n);

// The value that numbered_table() stores at entry k's target.
constexpr uint16_t numbered_target_word(uint16_t k) { return (uint16_t)(0xA000 + k); }

}  // namespace mz
