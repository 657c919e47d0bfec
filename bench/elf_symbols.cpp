#include "bench/elf_symbols.h"

#include "elf/elf_image.h"

namespace bench {

elf_symbols::elf_symbols(const std::filesystem::path &elf) {
    elf_image image;
    if (!image.load(elf, error_)) return;
    for (const elf_symbol &s : image.symbols) symbols_[s.name] = s.value;
}

std::optional<uint32_t> elf_symbols::find(const std::string &name) const {
    const auto it = symbols_.find(name);
    if (it == symbols_.end()) return std::nullopt;
    return it->second;
}

}  // namespace bench
