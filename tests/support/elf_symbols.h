// Symbol addresses from a DOS program's linked ELF file (elf/NAME.elf beside
// the program): the value of a symbol is its offset in the program's one
// segment, so a variable of a running program lies at PSP:value.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace test_support {

class elf_symbols {
public:
    // Reads the symbol table; a file that is not a 32-bit ELF gives an empty table
    // and error() says why.
    explicit elf_symbols(const std::filesystem::path &elf);
    std::optional<uint32_t> find(const std::string &name) const;
    const std::string &error() const { return error_; }

private:
    std::map<std::string, uint32_t> symbols_;
    std::string error_;
};

// The folder every program a test runs is built or copied into, with their
// ELF files in elf/.
const std::filesystem::path &dos_dir();

// The symbols of a program in dos_dir(), by its file name ("TICKHORN.COM").
elf_symbols symbols_of(const std::string &program);

}  // namespace test_support
