// GoogleTest fixture for tests that run DOS programs on the bench.
//
// Each test gets its own empty drive C: (a fresh folder
// bench-drive-<test>-XXXXXX in $TMPDIR, or /tmp, unique also between
// checkouts testing at once) and boots a fresh PC with boot().  install()
// copies built programs onto the drive.  At the end of the test every
// failure the bench recorded (an unknown DOS function, a fault, a bad key
// name...) fails the test with its message.  The drive is removed after a
// test that passed and kept, with its path printed, after one that failed.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/pc.h"

namespace bench {

class bench_test : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char &c : name) if (c == '/') c = '_';
        const char *tmpdir = std::getenv("TMPDIR");
        std::string pattern = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/bench-drive-" + name + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make " << pattern;
        drive_ = pattern;
    }

    void TearDown() override {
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

    // A fresh PC on this test's drive; `adjust` may change the configuration.
    template <class F>
    pc &boot(F adjust) {
        pc_config config;
        config.drive = drive_;
        adjust(config);
        pc_ = std::make_unique<pc>(config);
        return *pc_;
    }
    pc &boot() { return boot([](pc_config &) {}); }

    // Copies a host file onto drive C:, under its own name or `as`.
    void install(const std::filesystem::path &file, const std::string &as = "") {
        ASSERT_TRUE(std::filesystem::exists(file)) << file << " was not built";
        std::filesystem::copy_file(file, drive_ / (as.empty() ? file.filename().string() : as),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void write_file(const std::string &name, const std::string &bytes) {
        std::ofstream(drive_ / name, std::ios::binary) << bytes;
    }
    std::string read_file(const std::string &name) const {
        std::ifstream in(drive_ / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    std::filesystem::path drive_;
    std::unique_ptr<pc> pc_;
};

}  // namespace bench
