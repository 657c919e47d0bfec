#include "tests/support/program_bench.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/support/text_files.h"

namespace test_support {

void program_bench::SetUp() {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char &c : name) if (c == '/') c = '_';
    const char *tmpdir = std::getenv("TMPDIR");
    std::string pattern = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/bench-drive-" + name + "-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make " << pattern;
    drive_ = pattern;
}

void program_bench::TearDown() {
    if (pc_)
        for (const std::string &f : pc_->failures()) ADD_FAILURE() << "bench: " << f;
    pc_.reset();
    if (drive_.empty()) return;
    if (HasFailure()) {
        std::printf("the drive of this test is kept: %s\n", drive_.c_str());
    } else {
        std::error_code ec;
        std::filesystem::remove_all(drive_, ec);
    }
}

void program_bench::install(const std::filesystem::path &file, const std::string &as) {
    ASSERT_TRUE(std::filesystem::exists(file)) << file << " was not built";
    std::filesystem::copy_file(file, drive_ / (as.empty() ? file.filename().string() : as),
                               std::filesystem::copy_options::overwrite_existing);
}

void program_bench::write_file(const std::string &name, const std::string &bytes) {
    std::ofstream(drive_ / name, std::ios::binary) << bytes;
}

std::string program_bench::read_file(const std::string &name) const { return ::read_file(drive_ / name); }

uint32_t symbol(const std::string &program, const std::string &name) {
    const elf_symbols syms = symbols_of(program);
    auto v = syms.find(name);
    EXPECT_TRUE(v.has_value()) << program << " has no symbol " << name << " " << syms.error();
    return v.value_or(0);
}

uint16_t program_bench::run(bench::pc &m, const std::string &command, bench::exit_type expected) {
    const size_t before = m.dos().exits().size();
    EXPECT_EQ(m.run_program(command, max_ticks), bench::stop::program_ended) << command;
    const auto &exits = m.dos().exits();
    if (exits.size() != before + 1) {
        ADD_FAILURE() << command << " did not end";
        return 0;
    }
    EXPECT_EQ(exits.back().type, expected) << command;
    return exits.back().psp;
}

std::string program_bench::output_of(bench::pc &m, const std::string &command, bench::exit_type expected, uint16_t *psp) {
    const size_t from = m.transcript().size();
    uint16_t p = run(m, command, expected);
    if (psp) *psp = p;
    return m.transcript().substr(from);
}

program_bench::spinner program_bench::start_regspin(bench::pc &m) {
    EXPECT_TRUE(m.start("REGSPIN.COM"));
    const spinner s{m.dos().current_psp(), uint16_t(symbol("REGSPIN.COM", "regspin_loop"))};
    EXPECT_EQ(m.run_until_address(s.psp, s.loop, 10), bench::stop::address);
    return s;
}

}  // namespace test_support
