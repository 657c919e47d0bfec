#include "bench/elf_symbols.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace bench {

elf_symbols::elf_symbols(const std::filesystem::path &elf) {
    std::ifstream in(elf, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), {});
    Elf32_Ehdr header;
    if (file.size() < sizeof header || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0 ||
        file[EI_CLASS] != ELFCLASS32) {
        error_ = elf.string() + " is not a 32-bit ELF file";
        return;
    }
    std::memcpy(&header, file.data(), sizeof header);
    auto section = [&](size_t i) {
        Elf32_Shdr s{};
        const size_t at = header.e_shoff + i * header.e_shentsize;
        if (at + sizeof s <= file.size()) std::memcpy(&s, file.data() + at, sizeof s);
        return s;
    };
    for (size_t i = 0; i < header.e_shnum; ++i) {
        const Elf32_Shdr symtab = section(i);
        if (symtab.sh_type != SHT_SYMTAB) continue;
        const Elf32_Shdr strtab = section(symtab.sh_link);
        for (size_t off = 0; off + sizeof(Elf32_Sym) <= symtab.sh_size; off += sizeof(Elf32_Sym)) {
            Elf32_Sym sym;
            if (symtab.sh_offset + off + sizeof sym > file.size()) break;
            std::memcpy(&sym, file.data() + symtab.sh_offset + off, sizeof sym);
            const size_t name_at = strtab.sh_offset + sym.st_name;
            if (sym.st_name == 0 || name_at >= file.size()) continue;
            symbols_[std::string(file.data() + name_at, strnlen(file.data() + name_at, file.size() - name_at))] =
                sym.st_value;
        }
    }
    if (symbols_.empty()) error_ = elf.string() + " has no symbols";
}

std::optional<uint32_t> elf_symbols::find(const std::string &name) const {
    const auto it = symbols_.find(name);
    if (it == symbols_.end()) return std::nullopt;
    return it->second;
}

}  // namespace bench
