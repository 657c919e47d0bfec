// MZPEEK.EXE on the PC bench: the worked example byte for byte and on the
// screen, the header fields as shown, the missing file, each kind of damaged
// file, long tables read in pieces, and the program's own .EXE.  Every run
// has the memory guard on and must end cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/hex.h"
#include "bench_run.h"
#include "tests/support/elf_symbols.h"
#include "tests/support/program_bench.h"
#include "tests/support/text_files.h"

namespace {

namespace fs = std::filesystem;

// Splits text at `separator`; a separator at the very end ends the last line.
std::vector<std::string> split(const std::string &text, const std::string &separator) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(separator, at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + separator.size();
    }
    return out;
}

// The transcript's lines after "Table of moving segments:", up to the end.
std::vector<std::string> after_title(const std::string &transcript) {
    const std::string title = "Table of moving segments:\r\n";
    const size_t at = transcript.find(title);
    if (at == std::string::npos) return {};
    return split(transcript.substr(at + title.size()), "\r\n");
}

class MzpeekOnBench : public test_support::program_bench {
protected:
    // One run on this test's drive with the memory guard on; whatever went
    // wrong besides the text fails the test here, and so does the exit code:
    // 0 for a file read, whatever it holds, 1 for a file that is not there.
    mz::bench_outcome run(const mz::bench_setup &setup) {
        mz::bench_outcome out = mz::run_on_bench(drive_, setup);
        EXPECT_EQ(out.problems(), "");
        EXPECT_EQ(out.exit_code, setup.file ? 0 : 1);
        return out;
    }
    mz::bench_outcome run(const mz::bytes &file) {
        mz::bench_setup setup;
        setup.file = &file;
        return run(setup);
    }
};

TEST_F(MzpeekOnBench, WorkedExampleByteForByteAndOnTheScreen) {
    const mz::bytes file = mz::worked_example();
    mz::bench_setup setup;
    setup.file = &file;
    setup.other_programs = {HELLO_COM};
    setup.before = {"HELLO.COM"};  // something on the screen to clear
    const auto out = run(setup);
    EXPECT_EQ(out.transcript, ::read_file(EXPECTED_DIR "/worked-example.txt"));
    ASSERT_TRUE(out.waited_for_key);

    // The screen was cleared first: the report starts in the top row, and
    // with tab stops every 8 columns each header value starts in column 33.
    EXPECT_EQ(out.screen_at_key_wait.find("hello"), std::string::npos) << out.screen_at_key_wait;
    const auto rows = split(out.screen_at_key_wait, "\n");
    ASSERT_GE(rows.size(), 19u) << out.screen_at_key_wait;
    const char *labels[] = {"Signature:", "Last page size:", "Total pages:", "Moving segments:", "Header size:",
                            "Min RAM:", "Max RAM:", "SS:", "SP:", "Checksum:", "IP:", "CS:",
                            "Moving segments table offset:", "Module number:"};
    for (size_t r = 0; r < 14; ++r) {
        ASSERT_GT(rows[r].size(), 32u) << "row " << r << ": " << rows[r];
        EXPECT_EQ(rows[r].rfind(labels[r], 0), 0u) << rows[r];
        EXPECT_EQ(rows[r][31], ' ') << rows[r];
        EXPECT_NE(rows[r][32], ' ') << rows[r];
    }
    EXPECT_EQ(rows[17], "0000:0001       0286");
    EXPECT_EQ(rows[18], "Press any key...");
    // The key is read without echo: nothing came after the prompt line.
    const auto end_rows = split(out.screen_at_end, "\n");
    ASSERT_GT(end_rows.size(), 18u);
    EXPECT_EQ(end_rows[18], "Press any key...");
    EXPECT_TRUE(end_rows.size() == 19 || end_rows[19].find('x') == std::string::npos) << out.screen_at_end;
}

// Each header word shown with its own directive: word 6 signed, the other
// decimal words unsigned, the hexadecimal ones in 4 upper-case digits.
TEST_F(MzpeekOnBench, HeaderFieldsAsShown) {
    struct field_case {
        mz::word w;
        uint16_t value;
        const char *line;
    };
    const field_case cases[] = {
        {mz::max_extra, 0xFFFF, "Max RAM:\t\t\t-1"},
        {mz::max_extra, 0x8000, "Max RAM:\t\t\t-32768"},
        {mz::max_extra, 0x7FFF, "Max RAM:\t\t\t32767"},
        {mz::min_extra, 0xFFFF, "Min RAM:\t\t\t65535"},
        {mz::last_page, 0x8000, "Last page size:\t\t\t32768"},
        {mz::overlay, 0xFFFF, "Module number:\t\t\t65535"},
        {mz::ss, 0x0080, "SS:\t\t\t\t0080"},
        {mz::checksum, 0x000A, "Checksum:\t\t\t000A"},
        {mz::ip, 0xABCD, "IP:\t\t\t\tABCD"},
        {mz::cs, 0x0000, "CS:\t\t\t\t0000"},
        {mz::sp, 0xFFFF, "SP:\t\t\t\tFFFF"},
    };
    for (const auto &c : cases) {
        mz::bytes file = mz::worked_example();
        mz::put_word(file, 2 * c.w, c.value);
        const auto lines = split(run(file).transcript, "\r\n");
        ASSERT_GT(lines.size(), (size_t)c.w) << c.line;
        EXPECT_EQ(lines[c.w], c.line);
    }
}

TEST_F(MzpeekOnBench, NoEntries) {
    mz::bytes file = mz::worked_example();
    mz::put_word(file, 2 * mz::entry_count, 0);
    const std::string out = run(file).transcript;
    EXPECT_NE(out.find("Moving segments:\t\t0\r\n"), std::string::npos) << out;
    const std::string tail = "\r\n\r\nNumber of moving segments: 0\r\nTable of moving segments:\r\nPress any key...\r\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

// A text file is reported field by field like any other: its first two
// letters as the signature, its words as numbers, "s " as 8307 entries and
// "e," as a table offset far past its end.
TEST_F(MzpeekOnBench, FileThatIsNotAnExecutable) {
    const std::string text = "This is a plain text file, not a program.\r\n";
    const auto out = run(mz::bytes(text.begin(), text.end())).transcript;
    const auto lines = split(out, "\r\n");
    ASSERT_EQ(lines.size(), 19u) << out;
    EXPECT_EQ(lines[0], "Signature:\t\t\tTh");
    EXPECT_EQ(lines[1], "Last page size:\t\t\t29545");  // "is"
    EXPECT_EQ(lines[3], "Moving segments:\t\t8307");
    EXPECT_EQ(lines[5], "Min RAM:\t\t\t27760");  // "pl"
    EXPECT_EQ(lines[6], "Max RAM:\t\t\t26977");  // "ai"
    EXPECT_EQ(lines[12], "Moving segments table offset:\t2C65");
    EXPECT_EQ(lines[15], "Number of moving segments: 8307");
    EXPECT_EQ(lines[17], "Table offset 2C65 is past the end of the file");
    EXPECT_EQ(lines[18], "Press any key...");
}

// With no file the program prints one line and ends: no key is awaited and
// what an earlier program left on the screen stays there.
TEST_F(MzpeekOnBench, MissingFile) {
    for (bool proj_folder : {false, true}) {
        mz::bench_setup setup;
        setup.proj_folder = proj_folder;
        setup.other_programs = {HELLO_COM};
        setup.before = {"HELLO.COM"};
        const auto out = run(setup);
        EXPECT_EQ(out.transcript, "File proj\\mzpeek.exe not found\r\n") << "PROJ folder: " << proj_folder;
        EXPECT_FALSE(out.waited_for_key);
        const size_t hello = out.screen_at_end.find("hello\nworld\n");
        EXPECT_NE(hello, std::string::npos) << out.screen_at_end;
        EXPECT_GT(out.screen_at_end.find("File proj\\mzpeek.exe not found"), hello) << out.screen_at_end;
    }
}

TEST_F(MzpeekOnBench, FileShorterThanTheHeader) {
    for (size_t size : {0, 1, 2, 27}) {
        mz::bytes file = mz::worked_example();
        file.resize(size);
        const auto out = run(file);
        EXPECT_EQ(out.transcript, "File proj\\mzpeek.exe is too short for an MZ header: " + std::to_string(size) +
                                      " of 28 bytes\r\nPress any key...\r\n");
        EXPECT_TRUE(out.waited_for_key);
    }
}

// A small file laid out by hand: header of 2 paragraphs, a load module of 8
// words at 20h (word k holds B000h + k), the table behind it at 40h.
mz::bytes table_behind_module(const std::vector<mz::entry> &table) {
    mz::header h = {0x5A4D, 0, 1, (uint16_t)table.size(), 2, 0, 0, 0, 0, 0, 0, 0, 0x40, 0};
    mz::bytes file = mz::build(h, {});
    for (uint16_t k = 0; k < 8; ++k) mz::put_word(file, 0x20 + 2 * k, (uint16_t)(0xB000 + k));
    file.resize(0x40);
    for (const auto &e : table) {
        mz::put_word(file, file.size(), e.offset);
        mz::put_word(file, file.size(), e.segment);
    }
    return file;
}

// What the damaged files show after the title line: one line per entry that
// the file holds, a word only where the file holds it, and one line for what
// is missing.
TEST_F(MzpeekOnBench, DamagedTables) {
    struct damage_case {
        const char *what;
        mz::bytes file;
        std::vector<std::string> lines;  // after the title, "Press any key..." left out
    };
    const std::vector<mz::entry> five = {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}};
    mz::bytes cut_in_entry = table_behind_module(five);
    cut_in_entry.resize(0x40 + 4 * 3 + 2);
    mz::bytes cut_at_entry = table_behind_module(five);
    cut_at_entry.resize(0x40 + 4 * 4);
    mz::bytes offset_at_end = table_behind_module(five);
    mz::put_word(offset_at_end, 2 * mz::table_offset, (uint16_t)offset_at_end.size());
    mz::bytes offset_far_past = table_behind_module(five);
    mz::put_word(offset_far_past, 2 * mz::table_offset, 0xFFFF);

    // Targets past the end: first, between two good ones, one byte short,
    // and the last whole word of the file (the table's own last word).
    const uint16_t end = 0x40 + 4 * 6;
    const mz::bytes targets = table_behind_module(
        {{0x7000, 0}, {0, 0}, {0x7000, 0}, {2, 0}, {(uint16_t)(end - 0x20 - 1), 0}, {(uint16_t)(end - 0x20 - 2), 0}});
    // Segment FFFEh plus 2 header paragraphs wraps to 0: offset 4 of the file,
    // inside the header (word 2); the line still shows FFFE:0004.
    const mz::bytes wrapped = table_behind_module({{4, 0xFFFE}, {0x000E, 0}});

    const damage_case cases[] = {
        {"table cut inside entry 3", cut_in_entry,
         {"0000:0000\tB000", "0000:0002\tB001", "0000:0004\tB002", "The file ends after 3 of 5 table entries"}},
        {"table cut after entry 3", cut_at_entry,
         {"0000:0000\tB000", "0000:0002\tB001", "0000:0004\tB002", "0000:0006\tB003",
          "The file ends after 4 of 5 table entries"}},
        {"table offset at the end", offset_at_end, {"Table offset 0054 is past the end of the file"}},
        {"table offset far past the end", offset_far_past, {"Table offset FFFF is past the end of the file"}},
        {"targets past the end", targets,
         {"0000:7000\tpast the end of the file", "0000:0000\tB000", "0000:7000\tpast the end of the file",
          "0000:0002\tB001", "0000:0037\tpast the end of the file", "0000:0036\t0000"}},
        {"segment wrapping", wrapped, {"FFFE:0004\t0001", "0000:000E\tB007"}},
    };
    for (const auto &c : cases) {
        auto lines = after_title(run(c.file).transcript);
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines.back(), "Press any key...") << c.what;
        lines.pop_back();
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

// More entries than segs holds: the table is read in pieces of 1000 and
// every entry is shown, each beside its own target word.
TEST_F(MzpeekOnBench, LongTablesReadInPieces) {
    for (uint16_t n : {1000, 1001, 5000}) {
        const mz::bytes file = mz::numbered_table(n);
        auto lines = after_title(run(file).transcript);
        ASSERT_EQ(lines.size(), n + 1u) << n << " entries";
        EXPECT_EQ(lines.back(), "Press any key...");
        for (uint16_t k = 0; k < n; ++k) {
            const size_t at = 0x1C + 4u * k;
            const std::string expected = bench::hex(mz::word_at(file, at + 2), 4) + ":" + bench::hex(mz::word_at(file, at), 4) + "\t" +
                                         bench::hex(mz::numbered_target_word(k), 4);
            if (lines[k] != expected) {
                ADD_FAILURE() << n << " entries, entry " << k << ": " << lines[k] << ", expected " << expected;
                break;
            }
        }
    }
}

// The program's own file as the build wrote it: the tiny-model header that
// the linker script computes from the image and the memory layout.
TEST_F(MzpeekOnBench, ItsOwnExe) {
    const std::string exe_text = ::read_file(MZPEEK_EXE);
    const mz::bytes exe(exe_text.begin(), exe_text.end());
    const test_support::elf_symbols symbols(MZPEEK_ELF);
    const auto stack_top = symbols.find("__stack_top"), extra = symbols.find("__mz_extra_paras");
    ASSERT_TRUE(stack_top && extra) << MZPEEK_ELF << ": " << symbols.error();
    const uint32_t size = (uint32_t)exe.size();
    const std::vector<std::string> expected = {
        "Signature:\t\t\tMZ",
        "Last page size:\t\t\t" + std::to_string(size % 512),
        "Total pages:\t\t\t" + std::to_string((size + 511) / 512),
        "Moving segments:\t\t0",
        "Header size:\t\t\t2",
        "Min RAM:\t\t\t" + std::to_string(*extra),
        "Max RAM:\t\t\t" + std::to_string(*extra),
        "SS:\t\t\t\tFFF0",
        "SP:\t\t\t\t" + bench::hex((uint16_t)*stack_top, 4),
        "Checksum:\t\t\t0000",
        "IP:\t\t\t\t0100",
        "CS:\t\t\t\tFFF0",
        "Moving segments table offset:\t001C",
        "Module number:\t\t\t0",
        "",
        "Number of moving segments: 0",
        "Table of moving segments:",
        "Press any key...",
    };
    EXPECT_EQ(split(run(exe).transcript, "\r\n"), expected);
}

}  // namespace
