// The programs' one-key prompts on the bench: the resident programs'
// unload question, memregs's key that ends it and mzpeek's "Press any
// key...".
//
// An extended key (a function or cursor key) reaches a program through DOS
// as two bytes, 00h and then its scan code.  At a one-key prompt the key is
// "any other key", and both bytes go with it: the next program that reads
// keys (KEYS.COM, which prints each byte it reads until "q") gets nothing
// of it.
//
// An unload the resident copy refuses (a hook without a header in front of
// it on INT 2Dh: the chain cannot be walked) says so in the program's own
// language after "Unloading", ends with exit code 2 and changes nothing.
#include "break_bench.h"
#include "tests/support/text_files.h"

namespace resident_tests {
namespace {

using bench::exit_type;

const std::string english_refused = "Unloading\r\nUnloading failed, nothing changed\r\n";
const std::string russian_refused = crlf(cp866("Выгружается...\nВыгрузка не удалась, ничего не изменено\n"));

std::string english_prompt(const std::string &sign) {
    return "ID 0 is already used by " + sign + "\r\n[U]nload or terminate?\r\n";
}
const std::string russian_prompt = crlf(cp866("ID 0 уже занят VYRD\nВыгрузить? (y/n)\n"));

bool ends_with(const std::string &text, const std::string &end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const test_support::program_list prompt_programs = {"TICKHORN.COM", "BRKBELL.COM", "BRKWATCH.COM", "MEMREGS.COM",
                                                    "MZPEEK.EXE",   "HOOKER.COM",  "KEYS.COM"};

class prompts : public program_bench {
protected:
    pc &boot_prompts() {
        pc &m = boot(prompt_programs, break_config());
        std::filesystem::create_directories(drive_ / "PROJ");
        install(test_support::dos_dir() / "MZPEEK.EXE", "PROJ/MZPEEK.EXE");  // mzpeek's file to show
        return m;
    }
    // The vectors a prompt's program may have touched.
    static std::vector<uint32_t> vectors(pc &m) { return {m.vector(0x08), m.vector(0x1B), m.vector(0x2D)}; }
};

// --- an extended key at each one-key prompt ---------------------------------

struct prompt_program {
    const char *name;
    const char *command;
    bool installer;    // a resident copy first, whose prompt comes up
    std::string ends;  // the output's end: the prompt, and nothing after it
};

const prompt_program prompt_programs_table[] = {
    {"tickhorn", "TICKHORN.COM", true, english_prompt("VYRD")},
    {"brkbell", "BRKBELL.COM", true, russian_prompt},
    {"brkwatch", "BRKWATCH.COM", true, english_prompt("QUENTAXORESIDENT")},
    {"memregs", "MEMREGS.COM", false, "\r\nPress any key to exit ..."},
    {"mzpeek", "MZPEEK.EXE", false, "Press any key...\r\n"},
};

void PrintTo(const prompt_program &p, std::ostream *os) { *os << p.name; }

class extended_key : public prompts,
                     public ::testing::WithParamInterface<std::tuple<prompt_program, const char *>> {};

TEST_P(extended_key, is_any_other_key_and_leaves_nothing_for_the_next_reader) {
    const auto &[p, key] = GetParam();
    pc &m = boot_prompts();
    if (p.installer) run(m, p.command, exit_type::resident);
    const std::vector<uint32_t> before = vectors(m);
    m.type({key});
    const std::string out = output_of(m, p.command, exit_type::normal);
    EXPECT_TRUE(ends_with(out, p.ends)) << out;
    if (p.installer) EXPECT_EQ(out, p.ends) << "the prompt, and no unload";
    EXPECT_EQ(m.dos().exits().back().code, 0);
    EXPECT_EQ(vectors(m), before) << "left resident as it was, or the timer back";
    m.type({"q"});
    EXPECT_EQ(output_of(m, "KEYS.COM", exit_type::normal), "71 \r\n") << "only the q typed for it";
}

INSTANTIATE_TEST_SUITE_P(prompts, extended_key,
                         ::testing::Combine(::testing::ValuesIn(prompt_programs_table), ::testing::Values("F1", "Up")),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

// --- a refused unload, in each message set ------------------------------------

struct refusal {
    const char *name;
    const char *command;
    const char *unload_key;
    bool disarm;  // brkwatch, armed, would throw the hook in front out again on its next tick
    std::string out;
    const char *bare_hook = "2D";  // the vector a hook without a header sits on, in front of ours
};

const refusal refusals[] = {
    {"tickhorn", "TICKHORN.COM", "u", false, english_prompt("VYRD") + english_refused},
    {"brkwatch", "BRKWATCH.COM", "u", true, english_prompt("QUENTAXORESIDENT") + english_refused},
    {"brkbell", "BRKBELL.COM", "y", false, russian_prompt + russian_refused},
    // The keyboard tail's hook is the third: out of reach, it refuses the
    // unload as the other two do (armed brkwatch does not put it back).
    {"brkwatch_int09h", "BRKWATCH.COM", "u", false, english_prompt("QUENTAXORESIDENT") + english_refused, "09"},
    {"brkbell_int09h", "BRKBELL.COM", "y", false, russian_prompt + russian_refused, "09"},
};

void PrintTo(const refusal &c, std::ostream *os) { *os << c.name; }

class refused_unload : public prompts, public ::testing::WithParamInterface<refusal> {};

TEST_P(refused_unload, says_it_failed_ends_with_code_2_and_changes_nothing) {
    const refusal &c = GetParam();
    pc &m = boot_prompts();
    run(m, c.command, exit_type::resident);
    if (c.disarm) press_break(m, 10 * ms, 30);  // at the DOS prompt
    run(m, std::string("HOOKER.COM RAW ") + c.bare_hook, exit_type::resident);
    const std::vector<uint32_t> before = vectors(m);
    const std::string memory_before = chain_text(m);
    m.type({c.unload_key});
    EXPECT_EQ(output_of(m, c.command, exit_type::normal), c.out);
    EXPECT_EQ(m.dos().exits().back().code, 2);
    EXPECT_EQ(vectors(m), before);
    EXPECT_EQ(chain_text(m), memory_before);
}

INSTANTIATE_TEST_SUITE_P(message_sets, refused_unload, ::testing::ValuesIn(refusals),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace resident_tests
