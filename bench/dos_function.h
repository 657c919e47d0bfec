// An entry of an area's INT 21h functions: the function number (AH) and the
// handler that takes the call.  Each area lists its own; the DOS puts them
// all in one table from function number to handler.
#pragma once
#include <cstdint>

namespace bench {

struct dos_call;

template <class Area>
struct dos_function {
    uint8_t number;
    void (Area::*handler)(dos_call &c);
};

}  // namespace bench
