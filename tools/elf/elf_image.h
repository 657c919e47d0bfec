// A linked DOS program's ELF file (build/dos/elf/NAME.elf): its symbols and
// the relocations that ld keeps with --emit-relocs.  A symbol's value is its
// offset in the program's one segment, so a variable of a running program
// lies at PSP:value; the relocations tell what each piece of code refers to.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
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
    // x86 ELF file or is cut short.
    bool load(const std::filesystem::path &path, std::string &error);
    // The value of the symbol of that name.
    std::optional<uint32_t> find(const std::string &name) const;
    // The function symbol whose body holds `address`, or null.
    const elf_symbol *function_at(uint32_t address) const;
};
