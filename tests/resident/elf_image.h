// A linked DOS program's ELF file (build/dos/elf/NAME.elf): its symbols and
// the relocations that ld kept with --emit-relocs, enough to check what the
// code of one address range refers to.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct elf_symbol {
    std::string name;
    uint32_t value;
    uint32_t size;
    bool function;
};

// A place in the image that holds an address, and the address it holds.
struct elf_reference {
    uint32_t site;
    uint32_t target;
};

struct elf_image {
    std::vector<elf_symbol> symbols;
    std::vector<elf_reference> references;

    // Reads the file; false with a message in `error` when it is not a 32-bit
    // x86 ELF executable.
    bool load(const std::string &path, std::string &error);
    // The symbol's value; false when there is none by that name.
    bool find(const std::string &name, uint32_t &value) const;
    // The function symbol whose body holds `address`, or null.
    const elf_symbol *function_at(uint32_t address) const;
};
