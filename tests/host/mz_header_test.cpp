// The MZ header that the linker script writes in front of a tiny-model .EXE,
// checked field by field against the file and the linker's own symbols.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> read_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The value of every named symbol in a 32-bit ELF file's symbol table.
std::map<std::string, uint32_t> elf_symbols(const std::vector<uint8_t> &elf) {
    std::map<std::string, uint32_t> out;
    Elf32_Ehdr eh;
    if (elf.size() < sizeof eh) return out;
    std::memcpy(&eh, elf.data(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS32) return out;
    const auto section = [&](size_t i) {
        Elf32_Shdr sh{};
        const size_t at = eh.e_shoff + i * sizeof sh;
        if (at + sizeof sh <= elf.size()) std::memcpy(&sh, elf.data() + at, sizeof sh);
        return sh;
    };
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        const Elf32_Shdr symtab = section(i);
        if (symtab.sh_type != SHT_SYMTAB) continue;
        const Elf32_Shdr strtab = section(symtab.sh_link);
        for (size_t at = symtab.sh_offset; at + sizeof(Elf32_Sym) <= symtab.sh_offset + symtab.sh_size; at += sizeof(Elf32_Sym)) {
            Elf32_Sym sym;
            std::memcpy(&sym, elf.data() + at, sizeof sym);
            if (sym.st_name == 0 || strtab.sh_offset + sym.st_name >= elf.size()) continue;
            out[(const char *)elf.data() + strtab.sh_offset + sym.st_name] = sym.st_value;
        }
    }
    return out;
}

class HelloExe : public ::testing::Test {
protected:
    void SetUp() override {
        exe = read_bytes(HELLO_EXE);
        com = read_bytes(HELLO_COM);
        const std::vector<uint8_t> elf = read_bytes(HELLO_EXE_ELF);
        ASSERT_GE(exe.size(), header_bytes) << HELLO_EXE << " missing or shorter than its header";
        ASSERT_FALSE(com.empty()) << HELLO_COM << " missing or empty";
        ASSERT_FALSE(elf.empty()) << HELLO_EXE_ELF << " missing or empty";
        symbols = elf_symbols(elf);
        for (const char *name : {"__stack_top", "__mem_paras"})
            ASSERT_EQ(symbols.count(name), 1u) << name << " missing from " << HELLO_EXE_ELF;
    }
    // The 16-bit header word at byte offset `at`, little-endian.
    uint16_t word(size_t at) const { return (uint16_t)(exe[at] | exe[at + 1] << 8); }

    static constexpr size_t header_bytes = 32;
    std::vector<uint8_t> exe, com;
    std::map<std::string, uint32_t> symbols;
};

TEST_F(HelloExe, SizesMatchTheFile) {
    EXPECT_EQ(word(0x00), 0x5A4D) << "signature MZ";
    EXPECT_EQ(word(0x02), exe.size() % 512) << "bytes in the last page";
    EXPECT_EQ(word(0x04), (exe.size() + 511) / 512) << "512-byte pages";
    EXPECT_EQ(word(0x08), header_bytes / 16) << "header paragraphs";
    EXPECT_EQ(word(0x06), 0) << "relocation entries";
    EXPECT_EQ(word(0x18), 0x1C) << "relocation table offset";
}

// CS:IP = FFF0:0100 and SS = FFF0 relative to the load module, which DOS
// places 10h paragraphs above the PSP: CS and SS come out equal to the PSP.
TEST_F(HelloExe, EntryAndStackMakeCsAndSsThePsp) {
    EXPECT_EQ(word(0x14), 0x0100) << "IP";
    EXPECT_EQ(word(0x16), 0xFFF0) << "CS";
    EXPECT_EQ(word(0x0E), 0xFFF0) << "SS";
    EXPECT_EQ(word(0x10), symbols["__stack_top"]) << "SP";
}

// DOS gives the PSP, the load module rounded up to paragraphs and then the
// minimum allocation: together exactly the program's memory, which holds the
// stack.
TEST_F(HelloExe, AllocationIsTheProgramsMemory) {
    const uint32_t load_paras = (uint32_t)(exe.size() - header_bytes + 15) / 16;
    const uint32_t mem_paras = symbols["__mem_paras"];
    EXPECT_EQ(word(0x0A), word(0x0C)) << "minimum and maximum allocation";
    EXPECT_EQ(0x10 + load_paras + word(0x0A), mem_paras);
    EXPECT_LE(symbols["__stack_top"], mem_paras * 16);
}

TEST_F(HelloExe, ImageIsTheComFile) {
    const std::vector<uint8_t> image(exe.begin() + header_bytes, exe.end());
    EXPECT_TRUE(image == com) << "image of " << image.size() << " bytes, .COM of " << com.size();
}

}  // namespace
