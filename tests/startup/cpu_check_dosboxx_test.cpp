// The seven programs on an 8086, an 80186 and an 80286, in DOSBox-X: each
// prints its one line (brkbell's in Russian, in code page 866), ends with
// exit code FFh the normal way, and leaves the machine as it found it: the
// same interrupt vector table and the same largest free block.  STATE86 (8086
// instructions only) runs before the first and after each of them, the last
// time on the machine all seven have been through; what it reads and writes
// (the exit code, the DOS memory chain, a file) shows that DOS still works.
#include <gtest/gtest.h>

#include <regex>

#include "bench/hex.h"
#include "dosbox-x/dosbox_x.h"
#include "tests/support/cp866.h"

namespace {

using test_support::cp866;

const std::string english = "This program needs an 80386 or later processor";

struct program {
    const char *file;
    std::string line;  // as the screen shows it
};

const program programs[] = {
    {"TICKHORN.COM", english},
    {"BRKBELL.COM", cp866("Программе нужен процессор 80386 или новее")},
    {"BRKWATCH.COM", english},
    {"MEMREGS.COM", english},
    {"REGSNAP.COM", english},
    {"IRQTONE.COM", english},
    {"MZPEEK.EXE", english},
};

constexpr size_t vector_table_bytes = 1024;

std::vector<std::string> lines_of(const std::string &text, const std::string &end) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t next = text.find(end, at);
        lines.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next == std::string::npos ? text.size() : next + end.size();
    }
    return lines;
}

// The vectors that differ between two copies of the table, as
// "INT 1Bh F000:FEA5 -> 0812:0484".
std::string changed_vectors(const std::string &before, const std::string &after) {
    std::string out;
    auto far = [](const std::string &t, size_t n) {
        auto word = [&](size_t at) { return uint32_t((unsigned char)t[at]) | uint32_t((unsigned char)t[at + 1]) << 8; };
        return bench::far_text(word(n * 4 + 2) << 16 | word(n * 4));
    };
    for (size_t n = 0; n < 256; ++n)
        if (before.compare(n * 4, 4, after, n * 4, 4) != 0) {
            char s[16];
            std::snprintf(s, sizeof s, "INT %02zXh ", n);
            out += s + far(before, n) + " -> " + far(after, n) + "\n";
        }
    return out;
}

class BelowThe80386 : public testing::TestWithParam<std::string> {};

TEST_P(BelowThe80386, EachProgramSaysSoAndEndsHavingChangedNothing) {
    dosbox_x::run r("cpu_" + GetParam());
    r.cpu(GetParam()).program("STATE86.COM").command("STATE86.COM");
    for (const program &p : programs) r.program(p.file).command(p.file).command("STATE86.COM");
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe() << out.console;

    // On the screen: STATE86's line, then each program's line and STATE86's
    // after it.  The free block is the one before the first program.
    std::vector<std::string> screen = lines_of(out.screen, "\n");
    EXPECT_EQ(screen.size(), 1 + 2 * std::size(programs)) << out.screen;
    screen.resize(1 + 2 * std::size(programs));
    const std::regex state("exit code ([0-9A-F]{2}) type ([0-9A-F]{2}), largest free block ([0-9A-F]{4}) paragraphs");
    std::smatch first;
    ASSERT_TRUE(std::regex_match(screen[0], first, state)) << out.screen;
    const std::string free_block = first[3];
    for (size_t k = 0; k < std::size(programs); ++k) {
        const program &p = programs[k];
        EXPECT_EQ(screen[1 + 2 * k], p.line) << p.file << "\n" << out.screen;
        EXPECT_EQ(screen[2 + 2 * k], "exit code FF type 00, largest free block " + free_block + " paragraphs")
            << "after " << p.file << "\n" << out.screen;
    }

    // The English lines went through DOS: the console has them too.  (The
    // console leaves out bytes above 7Fh: brkbell's line shows on the screen
    // only.)
    std::vector<std::string> console = lines_of(out.console, "\r\n");
    console.resize(std::max(console.size(), 1 + 2 * std::size(programs)));
    for (size_t k = 0; k < std::size(programs); ++k)
        if (programs[k].line == english) EXPECT_EQ(console[1 + 2 * k], english) << programs[k].file << "\n" << out.console;

    // The vector table after each program is the one before it.
    const std::string tables = out.file("IVTS.BIN");
    EXPECT_EQ(tables.size(), (1 + std::size(programs)) * vector_table_bytes);
    auto table = [&](size_t n) { return tables.substr(n * vector_table_bytes, vector_table_bytes); };
    for (size_t k = 0; k < std::size(programs) && (2 + k) * vector_table_bytes <= tables.size(); ++k)
        EXPECT_EQ(changed_vectors(table(k), table(k + 1)), "") << "by " << programs[k].file;
}

INSTANTIATE_TEST_SUITE_P(Processors, BelowThe80386, testing::Values("8086", "80186", "286"),
                         [](const auto &info) { return "cputype_" + info.param; });

}  // namespace
