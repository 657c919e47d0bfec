// NOTREADY's cases (tests/popup/guests/notready.cpp), as FreeDOS's kernel
// (2042) printed them with drive B: empty, for the bench and FreeDOS alike:
// its INT 24h's answers, how many times it was called, and the error of
// the failed open.  What the two machines do not share comes in as
// arguments: the drive, and the error code its device reports.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace notready_case {

struct expected {
    const char *name;
    const char *answers;
    unsigned calls;
    uint16_t open_error;

    // NOTREADY's two lines for drive `drive` (a letter) whose device reports
    // `code`: INT 24h for a read of the DOS area (the boot sector), Fail,
    // Retry and Ignore allowed; the open failed with "path not found" and
    // function 59h's code 13h above the device's; 5D0Ah leaves the current
    // PSP as it is, whatever the list's PSP field holds.
    std::string lines(char drive, uint8_t code) const {
        char first[120];
        std::snprintf(first, sizeof first, "INT 24h %u time%s: AH 38 AL %02X DI %04X; open: carry, AX %04X; 59h: AX %04X\r\n",
                      calls, calls == 1 ? "" : "s", unsigned(drive - 'A'), unsigned(code), unsigned(open_error),
                      unsigned(0x13 + code));
        return first + std::string("5D0Ah, PSP field the parent's: current PSP its own; 0: its own; 59h: AX 0006\r\n");
    }
};

inline const expected cases[] = {
    {"fail", "F", 1, 0x0003},
    {"retry_twice_then_fail", "RRF", 3, 0x0003},  // each retry meets the error again
};

}  // namespace notready_case
