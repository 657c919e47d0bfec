// The program loader: an .EXE's relocations are applied, and broken program
// files are refused with a message, leaving memory and the drive as they were.
#include "tests/support/program_bench.h"

#include <algorithm>
#include <cstring>

#include "bench/mz_header.h"

namespace bench {
namespace {

// A tiny .EXE: MOV AX,<load segment>; MOV AH,4Ch; INT 21h.  The MOV's
// immediate is the one relocation, so the exit code is the low byte of the
// segment DOS loaded it at.  `patch` may damage the header or the entry.
using exe_patch = void (*)(mz_header &, mz_relocation &);
std::string tiny_exe(exe_patch patch = nullptr) {
    const std::string code = {'\xB8', '\x00', '\x00', '\xB4', '\x4C', '\xCD', '\x21'};
    mz_header h{};
    h.signature = mz_header::magic;
    h.last_page_bytes = uint16_t(32 + code.size());  // the only page
    h.pages = 1;
    h.relocations = 1;
    h.header_paragraphs = 2;
    h.min_extra = h.max_extra = 0x10;
    h.ss = 0x0000;  // SS:SP = load:0100, in the extra paragraphs
    h.sp = 0x0100;
    h.cs = h.ip = 0x0000;
    h.relocation_table = mz_header::size;
    mz_relocation reloc{0x0001, 0x0000};  // the MOV's immediate at load:0001
    if (patch) patch(h, reloc);
    std::string f(32, '\0');
    h.write(reinterpret_cast<uint8_t *>(f.data()));
    std::memcpy(&f[mz_header::size], &reloc, mz_relocation::size);
    return f + code;
}

class loader : public test_support::program_bench {};

TEST_F(loader, exe_relocations_get_the_load_segment) {
    pc &m = boot();
    write_file("TINY.EXE", tiny_exe());
    ASSERT_EQ(m.run_program("TINY.EXE", 5), stop::program_ended);
    const program_exit &e = m.dos().exits().back();
    EXPECT_EQ(e.code, uint8_t(e.psp + 0x10)) << "the load module starts 10h paragraphs above the PSP";
}

TEST_F(loader, broken_programs_are_refused_and_leave_nothing_behind) {
    const struct {
        const char *name;
        std::string bytes;
        const char *message;
    } cases[] = {
        {"SHORT.EXE", "MZ\x01\x02", "malformed MZ header"},
        {"PAGES.EXE", tiny_exe([](mz_header &h, mz_relocation &) { h.pages = 3; }), "malformed MZ header"},
        {"RELTAB.EXE", tiny_exe([](mz_header &h, mz_relocation &) { h.relocations = 9; }),
         "relocation table runs past the end"},
        {"RELOUT.EXE", tiny_exe([](mz_header &, mz_relocation &r) { r.segment = 0x1000; }),
         "relocation 0 points outside"},
        {"BIG.COM", std::string(0xFF01, '\x90'), ".COM file too large"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pc &m = boot();
        write_file(c.name, c.bytes);
        const auto chain_before = m.dos().memory().chain();
        EXPECT_FALSE(m.start(std::string(c.name) + " > OUT.TXT"));
        ASSERT_EQ(m.failures().size(), 1u);
        EXPECT_NE(m.failures()[0].find(c.message), std::string::npos) << m.failures()[0];
        EXPECT_TRUE(m.at_prompt());
        const auto chain_after = m.dos().memory().chain();
        ASSERT_EQ(chain_after.size(), chain_before.size());
        for (size_t i = 0; i < chain_after.size(); ++i) {
            EXPECT_EQ(chain_after[i].segment, chain_before[i].segment);
            EXPECT_EQ(chain_after[i].owner, chain_before[i].owner);
        }
        EXPECT_FALSE(std::filesystem::exists(drive_ / "OUT.TXT")) << "no output file for a program that never ran";
        pc_.reset();  // the refusal is what this test expects
    }
}

// The environment is a block of its own, owned by the program: the shell's
// variables, a count of 1 and the program's path.  (The shell's and the
// program's environment blocks were once allocated as free blocks, which the
// next allocation merged: every PSP sat on its own environment.)
TEST_F(loader, the_environment_is_a_block_of_its_own) {
    pc &m = boot({"HELLO.COM"});
    ASSERT_TRUE(m.start("HELLO.COM"));
    const uint16_t psp = m.dos().current_psp();
    const uint16_t env = m.cpu().read16(linear(psp, 0x2C));
    const auto chain = m.dos().memory().chain();
    const auto block = std::find_if(chain.begin(), chain.end(), [&](const mcb_info &b) { return b.segment == env; });
    ASSERT_NE(block, chain.end()) << "the environment starts a block";
    EXPECT_EQ(block->owner, psp);
    EXPECT_LT(env + block->size, psp) << "below the program";
    const std::string expected = std::string("COMSPEC=C:\\COMMAND.COM\0PATH=C:\\\0\0\x01\0C:\\HELLO.COM\0", 44);
    std::string text(expected.size(), '?');
    m.cpu().read(linear(env, 0), text.data(), text.size());
    EXPECT_EQ(text, expected);
    const uint16_t shell_env = m.cpu().read16(linear(m.dos().shell_psp(), 0x2C));
    EXPECT_NE(shell_env, m.dos().shell_psp());
    ASSERT_EQ(m.run_until_exit(10), stop::program_ended);
    for (const mcb_info &b : m.dos().memory().chain()) EXPECT_NE(b.owner, psp) << "both blocks given back";
}

TEST_F(loader, a_missing_program_is_refused) {
    pc &m = boot();
    EXPECT_FALSE(m.start("NOSUCH.COM"));
    ASSERT_EQ(m.failures().size(), 1u);
    EXPECT_NE(m.failures()[0].find("NOSUCH.COM: no such file"), std::string::npos) << m.failures()[0];
    pc_.reset();
}

}  // namespace
}  // namespace bench
