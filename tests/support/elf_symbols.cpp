#include "tests/support/elf_symbols.h"

#include "elf/elf_image.h"

namespace test_support {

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

const std::filesystem::path &dos_dir() {
    static const std::filesystem::path dir = DOS_DIR;
    return dir;
}

elf_symbols symbols_of(const std::string &program) { return elf_symbols(dos_dir() / "elf" / (program + ".elf")); }

}  // namespace test_support
