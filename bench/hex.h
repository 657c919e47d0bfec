// Upper-case hexadecimal with leading zeros, for messages and traces.
#pragma once
#include <cstdio>
#include <string>

namespace bench {

inline std::string hex(unsigned value, int digits) {
    char b[16];
    std::snprintf(b, sizeof b, "%0*X", digits, value);
    return b;
}

}  // namespace bench
