// Upper-case hexadecimal with leading zeros, for messages and traces, and a
// far address (segment in the high word) as SSSS:OOOO.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {

inline std::string hex(unsigned value, int digits) {
    char b[16];
    std::snprintf(b, sizeof b, "%0*X", digits, value);
    return b;
}

inline std::string far_text(uint32_t far) { return hex(far >> 16, 4) + ":" + hex(far & 0xFFFF, 4); }

}  // namespace bench
