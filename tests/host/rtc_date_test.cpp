// The real-time clock's BCD date as the break handlers read it when DOS is
// busy: what becomes a date and what leaves the line out.
#include <gtest/gtest.h>

#include "kit/resident/break/rtc_date.h"

namespace {

struct rtc_case {
    const char *name;
    uint16_t cx, dx;
    bool valid;
    int year, month, day;
};

class DecodeRtcDate : public testing::TestWithParam<rtc_case> {};

TEST_P(DecodeRtcDate, GivesTheDateOrRefuses) {
    const rtc_case &c = GetParam();
    date d{-1, -1, -1};
    // CX and DX as the clock's call joins them: CX the high word.
    ASSERT_EQ(decode_rtc_date((uint32_t)c.cx << 16 | c.dx, d), c.valid);
    if (!c.valid) {
        EXPECT_EQ(d.da_year, -1) << "nothing written on a refusal";
        return;
    }
    EXPECT_EQ(d.da_year, c.year);
    EXPECT_EQ(d.da_mon, c.month);
    EXPECT_EQ(d.da_day, c.day);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, DecodeRtcDate,
    testing::Values(rtc_case{"first_of_january_2000", 0x2000, 0x0101, true, 2000, 1, 1},
                    rtc_case{"last_day_of_1999", 0x1999, 0x1231, true, 1999, 12, 31},
                    rtc_case{"digits_ten_apart", 0x2024, 0x0315, true, 2024, 3, 15},
                    rtc_case{"clock_not_set", 0x0000, 0x0000, false, 0, 0, 0},
                    rtc_case{"hex_digit_in_the_year", 0x200A, 0x0101, false, 0, 0, 0},
                    rtc_case{"hex_digit_in_the_century", 0xA000, 0x0101, false, 0, 0, 0},
                    rtc_case{"month_13", 0x2000, 0x1301, false, 0, 0, 0},
                    rtc_case{"day_32", 0x2000, 0x0132, false, 0, 0, 0},
                    rtc_case{"hex_digit_in_the_day", 0x2000, 0x011F, false, 0, 0, 0},
                    // Eights and nines are decimal; every other digit with
                    // bit 3 set is not, whichever of bits 2 and 1 it has
                    // (C, B), in any place, even where its value would pass
                    // as a month (0C, 12) or a day (1B, 21).
                    rtc_case{"eights_and_nines", 0x1989, 0x0829, true, 1989, 8, 29},
                    rtc_case{"digit_c_in_the_month", 0x2000, 0x0C01, false, 0, 0, 0},
                    rtc_case{"digit_b_in_the_day", 0x2000, 0x011B, false, 0, 0, 0},
                    rtc_case{"digit_c_in_the_century", 0x1C99, 0x0101, false, 0, 0, 0},
                    rtc_case{"digit_b_in_the_year_tens", 0x20B0, 0x0101, false, 0, 0, 0},
                    // Each byte's value comes from its own two digits: no
                    // borrow from or into its neighbours.
                    rtc_case{"nines_beside_zeros", 0x9909, 0x0930, true, 9909, 9, 30}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
