// The real-time clock's date, for a break handler while DOS is busy.  Pure
// code, also compiled on the host.
#pragma once
#include <stdint.h>

#include "kit/resident/print/date.h"

// The real-time clock's date as INT 1Ah function 04h gives it, in BCD, as
// one word: century, year, month, day from the top byte down (CH, CL, DH,
// DL), into `out`.  False, `out` untouched, when a digit is not decimal or
// the month or day cannot be one.  All eight digits are checked and made
// values at once.
__attribute__((always_inline)) constexpr bool decode_rtc_date(uint32_t bcd, date &out) {
    // A digit above 9 has bit 3 set and bit 2 or bit 1 too: shifted up by
    // one and by two, those meet bit 3.
    const uint32_t not_decimal = bcd & (bcd | bcd << 1) << 1 & 0x88888888u;
    // Each byte, tens * 16 + ones, less 6 * tens is tens * 10 + ones; no
    // byte borrows from the next.
    const uint32_t v = bcd - 6 * (bcd >> 4 & 0x0F0F0F0Fu);
    const uint8_t day = (uint8_t)v, month = (uint8_t)(v >> 8);
    if (not_decimal || (uint8_t)(month - 1) >= 12 || (uint8_t)(day - 1) >= 31) return false;
    // Century * 256 + year, less 156 * century.
    const uint16_t century_year = (uint16_t)(v >> 16);
    out.da_year = (int16_t)(century_year - 156 * (century_year >> 8));
    out.da_day = (int8_t)day;
    out.da_mon = (int8_t)month;
    return true;
}
