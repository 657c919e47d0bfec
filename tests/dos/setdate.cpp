// Sets the DOS date from the command line, month-day-year as DATE takes it:
// SETDATE.COM 03-05-1996.  A test helper for DOS versions whose shell has no
// DATE command.
#include "kit/transient/start/dos.h"
#include "kit/machine/farmem.h"
#include "kit/transient/start/memory.h"
#include "kit/transient/io/print.h"
#include "kit/machine/regs.h"

KIT_MEMORY(0, 1024);

namespace {

// The command tail: its length at PSP:0080h, the text from PSP:0081h.
struct command_tail {
    uint8_t at = 0;
    uint8_t length = far_read<uint8_t>(make_far(_psp, 0x80));

    char peek() const { return at < length ? (char)far_read<uint8_t>(make_far(_psp, 0x81 + at)) : 0; }
    void skip_blanks() {
        while (peek() == ' ') ++at;
    }
    // A decimal number followed by `end`; false if there is none.
    bool number(uint16_t &value, char end) {
        if (peek() < '0' || peek() > '9') return false;
        value = 0;
        for (; peek() >= '0' && peek() <= '9'; ++at) value = (uint16_t)(value * 10 + (peek() - '0'));
        if (peek() != end) return false;
        if (end) ++at;
        return true;
    }
};

}  // namespace

extern "C" int main() {
    command_tail tail;
    tail.skip_blanks();
    uint16_t month, day, year;
    if (!tail.number(month, '-') || !tail.number(day, '-') || !tail.number(year, 0)) {
        printf("usage: SETDATE mm-dd-yyyy\n");
        return 1;
    }
    // Function 2Bh: CX = year, DH = month, DL = day; AL = FFh if invalid.
    regs r = regs_for_call();
    r.ah = 0x2B;
    r.cx = year;
    r.dh = (uint8_t)month;
    r.dl = (uint8_t)day;
    dos_call(r);
    if (r.al != 0) {
        printf("invalid date\n");
        return 1;
    }
    return 0;
}
