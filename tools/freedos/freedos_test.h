// The GoogleTest side of the FreeDOS tests: a fixture whose tests are
// skipped, each with the one line that says how to get a FreeDOS boot
// floppy, when there is none (freedos::missing_image()).
//
//   using TickhornInFreedos = freedos::test;
//   TEST_F(TickhornInFreedos, TonesLastTheirTicks) { freedos::run r("tones"); ... }
#pragma once
#include <gtest/gtest.h>

#include "freedos/freedos.h"

namespace freedos {

class test : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = missing_image();
        if (!why.empty()) GTEST_SKIP() << why;
    }
};

}  // namespace freedos
