// The real-time clock's date, for a break handler while DOS is busy.  Pure
// code, also compiled on the host.
#pragma once
#include <stdint.h>

// The real-time clock's date as INT 1Ah function 04h gives it, in BCD: CH
// century, CL year, DH month, DL day.  False when a digit is not decimal or
// the month or day cannot be one.
struct rtc_date {
    int16_t year;
    int8_t month, day;
};
constexpr bool bcd_byte(uint8_t b, uint8_t &out) {
    if ((b >> 4) > 9 || (b & 15) > 9) return false;
    out = (uint8_t)((b >> 4) * 10 + (b & 15));
    return true;
}
constexpr bool decode_rtc_date(uint16_t cx, uint16_t dx, rtc_date &out) {
    // Century, year, month, day: the bytes of CX and DX, high byte first.
    const uint8_t bytes[4] = {(uint8_t)(cx >> 8), (uint8_t)cx, (uint8_t)(dx >> 8), (uint8_t)dx};
    uint8_t v[4] = {};
    for (uint8_t i = 0; i < 4; ++i)
        if (!bcd_byte(bytes[i], v[i])) return false;
    if (v[2] < 1 || v[2] > 12 || v[3] < 1 || v[3] > 31) return false;
    out = rtc_date{(int16_t)(v[0] * 100 + v[1]), (int8_t)v[2], (int8_t)v[3]};
    return true;
}
