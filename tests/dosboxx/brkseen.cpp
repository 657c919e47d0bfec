// BRKSEEN: shows what a Ctrl-Break or a Ctrl-C does.  It points INT 1Bh and
// INT 23h at handlers that only count, announces itself, and then for up to
// five seconds (half a second more after the first sign of a key) follows
// the BIOS tick count and takes every key out of the BIOS buffer, counting
// Ctrl-C keys (03h) and empty keys (0000h, what the BIOS leaves there for a
// Ctrl-Break).  It writes one more line, at which DOS acts on a pending
// break (INT 23h), puts both vectors back and prints the counts.
#include "kit/machine/cpu.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "kit/transient/io/print.h"
#include "kit/machine/regs.h"
#include "kit/machine/vectors.h"

KIT_MEMORY(0, 1024);

extern "C" {
extern volatile uint8_t brkseen_count, brkseen_int23_count;
void brkseen_handler();
void brkseen_int23();
}

namespace {

uint16_t ticks() { return far_read<uint16_t>(make_far(0x40, 0x6C)); }

// The next key in the BIOS buffer, taken out; false when it is empty.
bool next_key(uint16_t &key) {
    regs r{};
    r.ah = 0x01;
    intcall_16(&r);
    if (r.flags & 0x40) return false;  // ZF: no key waiting
    r.ah = 0x00;
    intcall_16(&r);
    key = r.ax;
    return true;
}

}  // namespace

extern "C" int main() {
    const farptr old_1b = read_vector(0x1B), old_23 = read_vector(0x23);
    cli();
    write_vector(0x1B, code_address(brkseen_handler));
    write_vector(0x23, code_address(brkseen_int23));
    sti();
    printf("BRKSEEN: waiting\n");

    unsigned ctrl_c = 0, empty = 0, other = 0;
    const uint16_t start = ticks();
    uint16_t seen_at = 0;
    bool seen = false;
    while ((uint16_t)(ticks() - start) < 91 && !(seen && (uint16_t)(ticks() - seen_at) >= 9)) {
        uint16_t key;
        while (next_key(key)) {
            if ((key & 0xFF) == 0x03) ++ctrl_c;
            else if (key == 0) ++empty;
            else ++other;
        }
        if (!seen && (brkseen_count || ctrl_c || empty || other)) {
            seen = true;
            seen_at = ticks();
        }
    }
    printf("BRKSEEN: done\n");
    cli();
    write_vector(0x1B, old_1b);
    write_vector(0x23, old_23);
    sti();
    printf("INT 1Bh %u, INT 23h %u, Ctrl-C keys %u, empty keys %u, other keys %u\n", (unsigned)brkseen_count,
           (unsigned)brkseen_int23_count, ctrl_c, empty, other);
    return 0;
}
