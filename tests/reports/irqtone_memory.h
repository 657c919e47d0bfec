// irqtone's memory line as DOS's own figures give it, for the tests on the
// bench, in dosbox and in DOSBox-X.
//
// coreleft and farcoreleft each count the bytes from the end of irqtone's
// segment (__stack_top) to the end of the block DOS gave it at load, less 16
// when above 16, rounded down to 16; the line shows their sum.
#pragma once
#include <cstdint>
#include <regex>
#include <string>

namespace report_tests {

inline std::string irqtone_ram_line(uint32_t block_paragraphs, uint32_t segment_bytes) {
    const uint32_t block = block_paragraphs * 16;
    uint32_t each = block > segment_bytes ? block - segment_bytes : 0;
    if (each > 16) each -= 16;
    each &= ~15u;
    return "The RAM memory ammount is " + std::to_string(2 * each);
}

// The block a program gets at load, from FREEMEM run just before it:
// FREEMEM is loaded into the same block (a name as long gives an
// environment as large), keeps `freemem_paragraphs` of it and asks DOS for
// the largest free block, which is the rest past one MCB.  0 when `output`
// is not FREEMEM's line.
inline uint32_t block_from_freemem(const std::string &output, uint32_t freemem_paragraphs) {
    std::smatch m;
    if (!std::regex_search(output, m, std::regex("largest free block: ([0-9]+) paragraphs"))) return 0;
    return uint32_t(std::stoul(m[1])) + 1 + freemem_paragraphs;
}

}  // namespace report_tests
