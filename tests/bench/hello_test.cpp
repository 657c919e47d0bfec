// The kit's hello program, as a .COM and as an .EXE: loading, the PSP,
// output through handle 1 on the console and redirected, and the exit code.
#include "tests/support/program_bench.h"

namespace bench {
namespace {

class hello : public test_support::program_bench, public ::testing::WithParamInterface<const char *> {};

TEST_P(hello, prints_to_the_console_and_exits_with_its_code) {
    pc &m = boot({GetParam()});
    ASSERT_EQ(m.run_program(GetParam(), 10), stop::program_ended);
    EXPECT_EQ(m.transcript(), "hello\r\nworld\r\n");
    EXPECT_EQ(m.screen_text().substr(0, 12), "hello\nworld\n");
    ASSERT_EQ(m.dos().exits().size(), 1u);
    EXPECT_EQ(m.dos().exits()[0].code, 7);
    EXPECT_EQ(m.dos().exits()[0].type, exit_type::normal);
    // Everything the program had is free again, in one block up to 640 KB.
    const auto chain = m.dos().memory().chain();
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.back().owner, 0);
    EXPECT_EQ(chain.back().segment + chain.back().size, dos::memory_top);
}

TEST_P(hello, output_redirected_to_a_file) {
    pc &m = boot({GetParam()});
    ASSERT_EQ(m.run_program(std::string(GetParam()) + " > OUT.TXT", 10), stop::program_ended);
    EXPECT_EQ(read_file("OUT.TXT"), "hello\r\nworld\r\n");
    EXPECT_EQ(m.screen_text().find("hello"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(com_and_exe, hello, ::testing::Values("HELLO.COM", "HELLO.EXE"),
                         [](const auto &info) { return std::string(info.param).substr(6); });

}  // namespace
}  // namespace bench
