// What HOTLOG's stories check alike on every platform: the unload's count
// of lines, the log against its pattern, and POPPREY's large file, which
// must come out whole (block k of 64 bytes holds k's low byte in each).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>

namespace hotlog_checks {

inline void expect_unload_count(const std::string &console, unsigned lines) {
    EXPECT_NE(console.find("Unloading\r\nHOTLOG wrote " + std::to_string(lines) + " lines\r\nUnloaded"),
              std::string::npos)
        << console;
}

inline void expect_log(const std::string &log, const std::string &pattern) {
    EXPECT_TRUE(std::regex_match(log, std::regex(pattern))) << log;
}

inline void expect_large_file(const std::string &big, size_t blocks) {
    ASSERT_EQ(big.size(), blocks * 64);
    for (size_t k = 0; k < big.size(); ++k)
        if (uint8_t(big[k]) != uint8_t(k / 64)) {
            ADD_FAILURE() << "BIG.DAT differs at " << k;
            break;
        }
}

}  // namespace hotlog_checks
