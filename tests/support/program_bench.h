// GoogleTest fixture for tests that run DOS programs on the bench.
//
// Each test gets its own empty drive C: (a fresh folder
// bench-drive-<test>-XXXXXX in $TMPDIR, or /tmp, unique also between
// checkouts testing at once) and boots a fresh PC with boot(), which puts
// the programs of its install list on the drive: file names in the folder
// the tests' programs are built in (dos_dir()).  install() copies any other
// host file.  At the end of the test every failure the bench recorded (an
// unknown DOS function, a fault, a bad key name...) fails the test with its
// message.  The drive is removed after a test that passed and kept, with its
// path printed, after one that failed.
//
// Symbols of the built programs are read from their linked ELF files, so
// that tests can name the hook headers and variables of a running or
// resident copy by their names.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/pc.h"
#include "tests/support/elf_symbols.h"

namespace test_support {

// Programs to put on drive C:, by file name in dos_dir().
using program_list = std::vector<std::string>;

// The value of a symbol of a built program (its offset in the segment),
// and where it lies in a copy loaded at `psp`; a symbol the program does not
// have fails the test.
uint32_t symbol(const std::string &program, const std::string &name);
inline uint32_t at(uint16_t psp, const std::string &program, const std::string &name) {
    return bench::linear(psp, uint16_t(symbol(program, name)));
}

class program_bench : public ::testing::Test {
protected:
    static constexpr uint64_t max_ticks = 200;

    void SetUp() override;
    void TearDown() override;

    // A fresh PC on this test's drive with `programs` on it; `adjust` may
    // change the configuration.
    template <class F>
    bench::pc &boot(const program_list &programs, F adjust) {
        bench::pc_config config;
        config.drive = drive_;
        adjust(config);
        pc_ = std::make_unique<bench::pc>(config);
        for (const std::string &p : programs) install(dos_dir() / p);
        return *pc_;
    }
    bench::pc &boot(const program_list &programs = {}, bool guard = false) {
        return boot(programs, [&](bench::pc_config &c) { c.guard = guard; });
    }
    template <class F, class = std::enable_if_t<std::is_invocable_v<F, bench::pc_config &>>>
    bench::pc &boot(F adjust) {
        return boot(program_list{}, adjust);
    }

    // Copies a host file onto drive C:, under its own name or `as`.
    void install(const std::filesystem::path &file, const std::string &as = "");
    void write_file(const std::string &name, const std::string &bytes);
    std::string read_file(const std::string &name) const;

    // Runs a command to its end; returns the PSP of the program it ran.
    uint16_t run(bench::pc &m, const std::string &command, bench::exit_type expected);

    // The transcript that a command adds.
    std::string output_of(bench::pc &m, const std::string &command, bench::exit_type expected, uint16_t *psp = nullptr);

    // REGSPIN, stopped in its loop with every register set to a pattern.
    struct spinner {
        uint16_t psp, loop;
    };
    spinner start_regspin(bench::pc &m);
    static bool back_in_the_loop(bench::pc &m, const spinner &s) {
        return m.run_until_address(s.psp, s.loop, 2) == bench::stop::address;
    }

    std::filesystem::path drive_;
    std::unique_ptr<bench::pc> pc_;
};

}  // namespace test_support
