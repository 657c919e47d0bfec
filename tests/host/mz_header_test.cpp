// The MZ header that the linker script writes in front of a tiny-model .EXE,
// read through the header struct the bench's loader uses and checked field
// by field against the file and the linker's own symbols.
#include <gtest/gtest.h>

#include "bench/mz_header.h"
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
        h = *bench::mz_header::read(exe.data(), exe.size());
    }

    // The linker script's header: the 28 bytes of the struct, padded to two paragraphs.
    static constexpr size_t header_bytes = 32;
    std::vector<uint8_t> exe, com;
    bench::mz_header h{};
    elf_image elf;
    uint32_t symbol(const char *name) const { return elf.find(name).value_or(0); }
};

TEST_F(HelloExe, SizesMatchTheFile) {
    EXPECT_EQ(std::string(exe.begin(), exe.begin() + 2), "MZ");
    EXPECT_EQ(h.signature, bench::mz_header::magic);
    EXPECT_EQ(h.last_page_bytes, exe.size() % 512);
    EXPECT_EQ(h.pages, (exe.size() + 511) / 512);
    EXPECT_EQ(h.file_bytes(), exe.size()) << "the loader's reading of the two size words";
    EXPECT_EQ(h.header_paragraphs, header_bytes / 16);
    EXPECT_EQ(h.header_bytes(), header_bytes);
    EXPECT_EQ(h.relocations, 0);
    EXPECT_EQ(h.relocation_table, bench::mz_header::size) << "the (empty) table right behind the 28 header bytes";
    EXPECT_EQ(h.checksum, 0);
    EXPECT_EQ(h.overlay, 0);
    for (size_t at = bench::mz_header::size; at < header_bytes; ++at) EXPECT_EQ(exe[at], 0) << "padding at " << at;
}

// CS:IP = FFF0:0100 and SS = FFF0 relative to the load module, which DOS
// places 10h paragraphs above the PSP: CS and SS come out equal to the PSP.
TEST_F(HelloExe, EntryAndStackMakeCsAndSsThePsp) {
    EXPECT_EQ(h.ip, 0x0100);
    EXPECT_EQ(h.cs, 0xFFF0);
    EXPECT_EQ(h.ss, 0xFFF0);
    EXPECT_EQ(h.sp, symbol("__stack_top"));
}

// DOS gives the PSP, the load module rounded up to paragraphs and then the
// minimum allocation: together exactly the program's memory, which holds the
// stack.
TEST_F(HelloExe, AllocationIsTheProgramsMemory) {
    const uint32_t load_paras = (uint32_t)(exe.size() - header_bytes + 15) / 16;
    const uint32_t mem_paras = symbol("__mem_paras");
    EXPECT_EQ(h.min_extra, h.max_extra);
    EXPECT_EQ(0x10 + load_paras + h.min_extra, mem_paras);
    EXPECT_LE(symbol("__stack_top"), mem_paras * 16);
}

TEST_F(HelloExe, ImageIsTheComFile) {
    const std::vector<uint8_t> image(exe.begin() + header_bytes, exe.end());
    EXPECT_TRUE(image == com) << "image of " << image.size() << " bytes, .COM of " << com.size();
}

}  // namespace
