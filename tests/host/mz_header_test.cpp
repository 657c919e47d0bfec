// The MZ header that the linker script writes in front of a tiny-model .EXE,
// checked field by field against the file and the linker's own symbols.
#include <gtest/gtest.h>

#include "elf/elf_image.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> read_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class HelloExe : public ::testing::Test {
protected:
    void SetUp() override {
        exe = read_bytes(HELLO_EXE);
        com = read_bytes(HELLO_COM);
        ASSERT_GE(exe.size(), header_bytes) << HELLO_EXE << " missing or shorter than its header";
        ASSERT_FALSE(com.empty()) << HELLO_COM << " missing or empty";
        std::string error;
        ASSERT_TRUE(elf.load(HELLO_EXE_ELF, error)) << error;
        for (const char *name : {"__stack_top", "__mem_paras"})
            ASSERT_TRUE(elf.find(name)) << name << " missing from " << HELLO_EXE_ELF;
    }
    // The 16-bit header word at byte offset `at`, little-endian.
    uint16_t word(size_t at) const { return (uint16_t)(exe[at] | exe[at + 1] << 8); }

    static constexpr size_t header_bytes = 32;
    std::vector<uint8_t> exe, com;
    elf_image elf;
    uint32_t symbol(const char *name) const { return elf.find(name).value_or(0); }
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
    EXPECT_EQ(word(0x10), symbol("__stack_top")) << "SP";
}

// DOS gives the PSP, the load module rounded up to paragraphs and then the
// minimum allocation: together exactly the program's memory, which holds the
// stack.
TEST_F(HelloExe, AllocationIsTheProgramsMemory) {
    const uint32_t load_paras = (uint32_t)(exe.size() - header_bytes + 15) / 16;
    const uint32_t mem_paras = symbol("__mem_paras");
    EXPECT_EQ(word(0x0A), word(0x0C)) << "minimum and maximum allocation";
    EXPECT_EQ(0x10 + load_paras + word(0x0A), mem_paras);
    EXPECT_LE(symbol("__stack_top"), mem_paras * 16);
}

TEST_F(HelloExe, ImageIsTheComFile) {
    const std::vector<uint8_t> image(exe.begin() + header_bytes, exe.end());
    EXPECT_TRUE(image == com) << "image of " << image.size() << " bytes, .COM of " << com.size();
}

}  // namespace
