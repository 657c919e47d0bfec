// Everything a program runs before its processor check must run on an 8086:
// each built program is decoded from the entry DOS jumps to, as an 8086
// would run it (objdump in 8086 mode, every branch followed), up to
// cpu_checked, where the check has found an 80386, and up to the DOS exit
// of each path that ends the program.  Any instruction an 8086 lacks on the
// way fails: a 32-bit operand or address (66h, 67h), FS or GS (64h, 65h), a
// 0Fh-escaped opcode, what the 80186 added (60h-6Fh, C0h, C1h, C8h, C9h), a
// coprocessor instruction, or bytes that are no instruction at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "bench/mz_header.h"
#include "elf/elf_image.h"

namespace {

namespace fs = std::filesystem;

const fs::path dos_dir = DOS_DIR;

struct program {
    std::string name;  // the DOS file's name: TICKHORN.COM
    fs::path file, elf;
};

// Every program linked with the kit: each leaves its ELF file beside it.
std::vector<program> built_programs() {
    std::vector<program> list;
    for (const auto &e : fs::directory_iterator(dos_dir / "elf"))
        if (e.path().extension() == ".elf") {
            const std::string name = e.path().stem().string();
            list.push_back({name, dos_dir / name, e.path()});
        }
    return list;
}

struct instruction {
    uint32_t address;
    std::vector<uint8_t> bytes;
    std::string text;  // mnemonic and operands, as objdump writes them
};

// The file as DOS loads it: the first byte's offset in the program's
// segment, and the entry.  A .COM runs at PSP:0100; a .EXE's load module
// starts 100h past the PSP, entered at CS:IP relative to it.
struct image {
    fs::path file;
    uint32_t file_start = 0;
    uint32_t entry = 0;
    uint32_t end = 0;
};

bool load_image(const program &p, image &out, std::string &error) {
    std::ifstream in(p.file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.empty()) {
        error = p.file.string() + " is missing or empty";
        return false;
    }
    out.file = p.file;
    const auto h = bench::mz_header::read(bytes.data(), bytes.size());
    if (h && h->signed_mz()) {
        out.file_start = 0x100 - h->header_bytes();
        out.entry = (((h->cs + 0x10u) << 4) + h->ip) & 0xFFFFF;
    } else {
        out.file_start = 0x100;
        out.entry = 0x100;
    }
    out.end = out.file_start + uint32_t(bytes.size());
    return true;
}

// The instructions objdump decodes from `from` on, in 8086 mode: those
// that lie whole in the next 48 bytes (the last one decoded may be cut off
// there, unless the file ends).
std::vector<instruction> decode(const image &im, uint32_t from) {
    const uint32_t stop = std::min(from + 48, im.end);
    std::ostringstream command;
    command << "objdump -D -b binary -m i8086 -w --insn-width=16 --adjust-vma=0x" << std::hex << im.file_start
            << " --start-address=0x" << from << " --stop-address=0x" << stop << " '" << im.file.string() << "'";
    std::vector<instruction> out;
    FILE *pipe = popen(command.str().c_str(), "r");
    if (!pipe) return out;
    static const std::regex line("^ *([0-9a-f]+):\t([0-9a-f ]+)\t(.*)$");
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) {
        std::string text(buffer);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        std::smatch m;
        if (!std::regex_match(text, m, line)) continue;
        instruction insn{uint32_t(std::stoul(m[1], nullptr, 16)), {}, m[3]};
        std::istringstream hex(m[2]);
        for (std::string b; hex >> b;) insn.bytes.push_back(uint8_t(std::stoul(b, nullptr, 16)));
        out.push_back(insn);
    }
    pclose(pipe);
    if (stop < im.end && out.size() > 1) out.pop_back();
    return out;
}

// Why an 8086 cannot run the instruction, or empty when it can.
std::string not_8086(const instruction &insn) {
    if (insn.text.find("(bad)") != std::string::npos) return "not an instruction";
    size_t k = 0;
    for (; k < insn.bytes.size(); ++k) {
        const uint8_t b = insn.bytes[k];
        if (b == 0x66 || b == 0x67) return "a 32-bit operand or address size prefix";
        if (b == 0x64 || b == 0x65) return "an FS or GS prefix";
        if (b != 0x26 && b != 0x2E && b != 0x36 && b != 0x3E && b != 0xF0 && b != 0xF2 && b != 0xF3) break;
    }
    if (k == insn.bytes.size()) return "prefixes without an opcode";
    const uint8_t op = insn.bytes[k];
    if (op == 0x0F) return "a 0Fh-escaped opcode";
    if ((op >= 0x60 && op <= 0x6F) || op == 0xC0 || op == 0xC1 || op == 0xC8 || op == 0xC9)
        return "an 80186 instruction";
    if (op >= 0xD8 && op <= 0xDF) return "a coprocessor instruction";
    if (op == 0xD6 || op == 0xF1) return "an undocumented opcode";
    if (std::regex_search(insn.text, std::regex("%(e(ax|bx|cx|dx|si|di|sp|bp|ip)|[fg]s|cr|dr|tr)"))) return "a register the 8086 lacks";
    return {};
}

std::string describe(const instruction &insn) {
    std::ostringstream s;
    s << std::hex << insn.address << ":";
    for (uint8_t b : insn.bytes) s << ' ' << (b < 16 ? "0" : "") << unsigned(b);
    return s.str() + "  " + insn.text;
}

// The target of a direct near jump or call: "jmp 0x4b8".
std::optional<uint32_t> target_of(const std::string &operands) {
    std::smatch m;
    if (std::regex_match(operands, m, std::regex("0x([0-9a-f]+)"))) return uint32_t(std::stoul(m[1], nullptr, 16));
    return std::nullopt;
}

struct walk_result {
    std::vector<std::string> faults;  // instructions an 8086 lacks, and what the walk could not follow
    bool reached_check = false;       // a path came to cpu_checked
    unsigned exits = 0;               // paths that end the program through DOS
};

// Follows every path from the entry until it comes to `checked` (when the
// program has that symbol), to a place already walked, or to the end of the
// program (DOS function 4Ch right after AH = 4Ch, or INT 20h), a return or
// an instruction an 8086 lacks.
walk_result walk(const image &im, std::optional<uint32_t> checked) {
    static const std::set<std::string> conditional = {"jo", "jno", "jb",  "jae",  "je",   "jne",   "jbe",
                                                      "ja", "js",  "jns", "jp",   "jnp",  "jl",    "jge",
                                                      "jle", "jg", "jcxz", "loop", "loope", "loopne"};
    static const std::set<std::string> path_ends = {"ret", "iret", "hlt"};
    static const std::regex exit_function("mov \\$0x4c[0-9a-f]{2},%ax|mov \\$0x4c,%ah");
    walk_result r;
    std::set<uint32_t> seen;
    std::vector<uint32_t> todo = {im.entry};
    auto fault = [&](const std::string &what) { r.faults.push_back(what); };
    while (!todo.empty() && r.faults.size() < 20) {
        uint32_t at = todo.back();
        todo.pop_back();
        std::string previous;  // the instruction before, on this path
        // One instruction at `at` after the other; false where the path ends.
        const auto step = [&](const instruction &insn) {
            if (checked && at == *checked) {
                r.reached_check = true;
                return false;
            }
            if (!seen.insert(at).second) return false;
            if (const std::string why = not_8086(insn); !why.empty()) {
                fault(describe(insn) + "  (" + why + ")");
                return false;
            }
            std::istringstream parts(insn.text);
            std::string mnemonic, operands;
            parts >> mnemonic >> operands;
            const std::string before = previous;
            previous = mnemonic + " " + operands;
            at = insn.address + uint32_t(insn.bytes.size());
            if (mnemonic == "jmp" || mnemonic == "call" || conditional.count(mnemonic)) {
                const auto target = target_of(operands);
                if (!target) {
                    fault(describe(insn) + "  (a jump the walk cannot follow)");
                    return false;
                }
                if (mnemonic == "jmp") at = *target;
                else todo.push_back(*target);
                return true;
            }
            if (mnemonic[0] == 'l' && (mnemonic.rfind("ljmp", 0) == 0 || mnemonic.rfind("lcall", 0) == 0)) {
                fault(describe(insn) + "  (a far jump the walk cannot follow)");
                return false;
            }
            if (path_ends.count(mnemonic) || mnemonic == "lret") return false;
            if (mnemonic == "int" && (operands == "$0x20" || (operands == "$0x21" && std::regex_match(before, exit_function)))) {
                ++r.exits;
                return false;
            }
            return true;
        };
        for (bool going = true; going;) {
            if (at < im.file_start || at >= im.end) {
                std::ostringstream s;
                s << "a path leaves the file at " << std::hex << at;
                fault(s.str());
                break;
            }
            const std::vector<instruction> run = decode(im, at);
            if (run.empty() || run.front().address != at) {
                std::ostringstream s;
                s << "nothing decoded at " << std::hex << at;
                fault(s.str());
                break;
            }
            // Straight on through what was decoded; a jump decodes afresh.
            for (const instruction &insn : run) {
                if (insn.address != at) break;
                if (!(going = step(insn))) break;
            }
        }
    }
    return r;
}

void PrintTo(const program &p, std::ostream *os) { *os << p.name; }

class StartUp : public testing::TestWithParam<program> {};

TEST_P(StartUp, RunsOnAn8086UpToItsProcessorCheck) {
    elf_image elf;
    std::string error;
    ASSERT_TRUE(elf.load(GetParam().elf, error)) << error;
    image im;
    ASSERT_TRUE(load_image(GetParam(), im, error)) << error;
    const walk_result r = walk(im, elf.find("cpu_checked"));
    for (const std::string &f : r.faults) ADD_FAILURE() << GetParam().name << ": " << f;
    EXPECT_TRUE(r.reached_check) << "no path from the entry comes to cpu_checked";
    EXPECT_GT(r.exits, 0u) << "no path from the entry ends the program";
}

// Past its processor check a program may use what the 80386 has, and no more:
// a compiler told -march=i386 still turned a byte shuffle into BSWAP once.
// Every executable section is decoded whole and no instruction that came
// with the 80486 or later may be among them.
TEST_P(StartUp, UsesNoInstructionThe80386Lacks) {
    const std::string command = "objdump -d -m i8086 -w --no-show-raw-insn '" + GetParam().elf.string() + "'";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    const std::regex later(R"(\t(bswap|cmpxchg|cmpxchg8b|xadd|invd|wbinvd|invlpg|cpuid|rdtsc|rdmsr|wrmsr|cmov[a-z]+)\b)");
    char line[512];
    size_t decoded = 0;
    while (fgets(line, sizeof line, pipe)) {
        if (std::strchr(line, '\t')) ++decoded;
        if (std::regex_search(line, later)) ADD_FAILURE() << GetParam().name << ": " << line;
    }
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_GT(decoded, 100u) << "the program's code was decoded";
}

INSTANTIATE_TEST_SUITE_P(Programs, StartUp, testing::ValuesIn(built_programs()), [](const auto &info) {
    std::string name = info.param.name;
    for (char &c : name)
        if (!isalnum((unsigned char)c)) c = '_';
    return name;
});

TEST(StartUpPrograms, TheSevenAreAmongThoseChecked) {
    std::set<std::string> names;
    for (const auto &p : built_programs()) names.insert(p.name);
    for (const char *name :
         {"TICKHORN.COM", "BRKBELL.COM", "BRKWATCH.COM", "MEMREGS.COM", "REGSNAP.COM", "IRQTONE.COM", "MZPEEK.EXE"})
        EXPECT_TRUE(names.count(name)) << name;
}

}  // namespace
