// The real-time clock's date, for a break handler while DOS is busy.  Pure
// code, also compiled on the host.
#pragma once
#include <stdint.h>

#include "kit/resident/print/date.h"

// The real-time clock's date as INT 1Ah function 04h gives it, in BCD: CH
// century, CL year, DH month, DL day, into `out`.  False, `out` untouched,
// when a digit is not decimal or the month or day cannot be one.
__attribute__((always_inline)) constexpr bool decode_rtc_date(uint16_t cx, uint16_t dx, date &out) {
    // Day, month, year, century: the bytes of DX and CX, low byte first, each
    // made its value in place.
    uint8_t v[4] = {(uint8_t)dx, (uint8_t)(dx >> 8), (uint8_t)cx, (uint8_t)(cx >> 8)};
    for (uint8_t &b : v) {
        const uint8_t tens = b >> 4, ones = b & 15;
        if (tens > 9 || ones > 9) return false;
        b = (uint8_t)(tens * 10 + ones);
    }
    if ((uint8_t)(v[1] - 1) >= 12 || (uint8_t)(v[0] - 1) >= 31) return false;
    out.da_year = (int16_t)(v[3] * 100 + v[2]);
    out.da_day = (int8_t)v[0];
    out.da_mon = (int8_t)v[1];
    return true;
}
