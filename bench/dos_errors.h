// The error codes DOS returns in AX with the carry set.
#pragma once
#include <cstdint>

namespace bench {

enum class dos_error : uint8_t {
    none = 0,
    invalid_function = 1,
    file_not_found = 2,
    path_not_found = 3,
    too_many_open_files = 4,
    access_denied = 5,
    invalid_handle = 6,
    mcb_destroyed = 7,
    insufficient_memory = 8,
    invalid_block = 9,
    invalid_access_code = 12,
    invalid_drive = 15,
    seek_error = 25,
    fail_on_int24 = 83,  // the critical-error handler answered "Fail"
};

}  // namespace bench
