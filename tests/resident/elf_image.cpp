#include "elf_image.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

template <class T> bool read_at(const std::vector<char> &file, uint32_t offset, T &out) {
    if (offset + sizeof(T) > file.size()) return false;
    std::memcpy(&out, file.data() + offset, sizeof(T));
    return true;
}

}  // namespace

bool elf_image::load(const std::string &path, std::string &error) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Elf32_Ehdr eh;
    if (!read_at(file, 0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != ELFCLASS32 || eh.e_machine != EM_386) {
        error = path + ": not a 32-bit x86 ELF file";
        return false;
    }
    std::vector<Elf32_Shdr> sections(eh.e_shnum);
    for (unsigned k = 0; k < sections.size(); ++k)
        if (!read_at(file, eh.e_shoff + k * sizeof(Elf32_Shdr), sections[k])) {
            error = path + ": section table cut short";
            return false;
        }

    std::vector<Elf32_Sym> raw_symbols;
    for (const auto &sh : sections) {
        if (sh.sh_type != SHT_SYMTAB) continue;
        const Elf32_Shdr &strtab = sections.at(sh.sh_link);
        for (uint32_t off = 0; off + sizeof(Elf32_Sym) <= sh.sh_size; off += sizeof(Elf32_Sym)) {
            Elf32_Sym sym;
            read_at(file, sh.sh_offset + off, sym);
            raw_symbols.push_back(sym);
            const char *name = file.data() + strtab.sh_offset + sym.st_name;
            symbols.push_back({name, sym.st_value, sym.st_size, ELF32_ST_TYPE(sym.st_info) == STT_FUNC});
        }
    }

    // With REL relocations the linked bytes already hold the resolved value:
    // an absolute address, or a displacement from the end of the field.
    for (const auto &sh : sections) {
        if (sh.sh_type != SHT_REL) continue;
        const Elf32_Shdr &target = sections.at(sh.sh_info);
        if (!(target.sh_flags & SHF_ALLOC)) continue;  // debugging information
        for (uint32_t off = 0; off + sizeof(Elf32_Rel) <= sh.sh_size; off += sizeof(Elf32_Rel)) {
            Elf32_Rel rel;
            read_at(file, sh.sh_offset + off, rel);
            const uint32_t at = target.sh_offset + (rel.r_offset - target.sh_addr);
            uint32_t v32 = 0;
            uint16_t v16 = 0;
            switch (ELF32_R_TYPE(rel.r_info)) {
            case R_386_32: read_at(file, at, v32); references.push_back({rel.r_offset, v32}); break;
            case R_386_16: read_at(file, at, v16); references.push_back({rel.r_offset, v16}); break;
            case R_386_PC32:
                read_at(file, at, v32);
                references.push_back({rel.r_offset, rel.r_offset + 4 + v32});
                break;
            case R_386_PC16:
                read_at(file, at, v16);
                references.push_back({rel.r_offset, uint32_t(uint16_t(rel.r_offset + 2 + v16))});
                break;
            default: break;
            }
        }
    }
    return true;
}

bool elf_image::find(const std::string &name, uint32_t &value) const {
    for (const auto &s : symbols)
        if (s.name == name) {
            value = s.value;
            return true;
        }
    return false;
}

const elf_symbol *elf_image::function_at(uint32_t address) const {
    for (const auto &s : symbols)
        if (s.function && address >= s.value && address < s.value + s.size) return &s;
    return nullptr;
}
