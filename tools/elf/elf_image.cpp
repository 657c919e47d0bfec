#include "elf/elf_image.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

template <class T> bool read_at(const std::vector<char> &file, size_t offset, T &out) {
    if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, file.data() + offset, sizeof(T));
    return true;
}

// The NUL-terminated name at `offset`, cut at the end of the file.
std::string name_at(const std::vector<char> &file, size_t offset) {
    if (offset >= file.size()) return {};
    return std::string(file.data() + offset, strnlen(file.data() + offset, file.size() - offset));
}

}  // namespace

bool elf_image::load(const std::filesystem::path &path, std::string &error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Elf32_Ehdr eh;
    if (!read_at(file, 0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != ELFCLASS32 || eh.e_machine != EM_386) {
        error = path.string() + ": not a 32-bit x86 ELF file";
        return false;
    }
    std::vector<Elf32_Shdr> sections(eh.e_shnum);
    for (size_t k = 0; k < sections.size(); ++k)
        if (!read_at(file, eh.e_shoff + k * sizeof(Elf32_Shdr), sections[k])) {
            error = path.string() + ": section table cut short";
            return false;
        }
    auto linked = [&](uint32_t index) -> const Elf32_Shdr * {
        return index < sections.size() ? &sections[index] : nullptr;
    };

    for (const auto &sh : sections) {
        const Elf32_Shdr *strtab = linked(sh.sh_link);
        if (sh.sh_type != SHT_SYMTAB || !strtab) continue;
        Elf32_Sym sym;
        for (uint32_t off = 0; off + sizeof sym <= sh.sh_size && read_at(file, sh.sh_offset + off, sym);
             off += sizeof sym) {
            if (sym.st_name == 0) continue;
            symbols.push_back({name_at(file, strtab->sh_offset + size_t(sym.st_name)), sym.st_value, sym.st_size,
                               ELF32_ST_TYPE(sym.st_info) == STT_FUNC});
        }
    }

    // With REL relocations the linked bytes already hold the resolved value:
    // an absolute address, or a displacement from the end of the field.
    for (const auto &sh : sections) {
        const Elf32_Shdr *target = linked(sh.sh_info);
        if (sh.sh_type != SHT_REL || !target) continue;
        if (!(target->sh_flags & SHF_ALLOC)) continue;  // debugging information
        Elf32_Rel rel;
        for (uint32_t off = 0; off + sizeof rel <= sh.sh_size && read_at(file, sh.sh_offset + off, rel);
             off += sizeof rel) {
            const size_t at = target->sh_offset + (rel.r_offset - target->sh_addr);
            uint32_t v32 = 0;
            uint16_t v16 = 0;
            switch (ELF32_R_TYPE(rel.r_info)) {
            case R_386_32:
                if (read_at(file, at, v32)) references.push_back({rel.r_offset, v32});
                break;
            case R_386_16:
                if (read_at(file, at, v16)) references.push_back({rel.r_offset, v16});
                break;
            case R_386_PC32:
                if (read_at(file, at, v32)) references.push_back({rel.r_offset, rel.r_offset + 4 + v32});
                break;
            case R_386_PC16:
                if (read_at(file, at, v16)) references.push_back({rel.r_offset, uint16_t(rel.r_offset + 2 + v16)});
                break;
            default: break;
            }
        }
    }
    if (symbols.empty()) {
        error = path.string() + " has no symbols";
        return false;
    }
    return true;
}

std::optional<uint32_t> elf_image::find(const std::string &name) const {
    for (const auto &s : symbols)
        if (s.name == name) return s.value;
    return std::nullopt;
}

const elf_symbol *elf_image::function_at(uint32_t address) const {
    for (const auto &s : symbols)
        if (s.function && address >= s.value && address < s.value + s.size) return &s;
    return nullptr;
}
