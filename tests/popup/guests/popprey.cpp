// POPPREY: the program in front while a pop-up program's hot key comes.
//
//   POPPREY WRITE n   "writing BIG.DAT", then writes BIG.DAT, n blocks of 64
//                     bytes (block k holds the byte k mod 256, 64 times),
//                     one DOS write each, and only then ends the line: the
//                     cursor's row says "writing BIG.DAT" while it writes
//   POPPREY SPIN n    n ticks of the BIOS count without any DOS call
//   POPPREY DISK n    n disk resets through INT 13h (AH = 00h, drive 0)
//   POPPREY DRIVE d n with drive d current (function 0Eh), n ticks without
//                     any DOS call, then its own drive current again
//
// Before it, its own DTA (a buffer of its own), its own INT 24h
// (int24_handler.S: it counts its calls and fails them) and a failed close
// of handle 99 (error 6, invalid handle); after it, one line:
//   "error 6, DTA kept, PSP kept, INT 24h kept and not called\r\n"
// with what function 59h says of the last error, whether function 2Fh
// gives its DTA back, whether function 51h gives its PSP, and whether
// INT 24h still leads to its handler, which no critical error reached.  A
// pop-up's work that ran in between must leave all four as they were.
#include "kit/machine/cpu.h"
#include "kit/machine/farmem.h"
#include "kit/machine/regs.h"
#include "kit/machine/vectors.h"
#include "kit/transient/io/print.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "tests/resident/guests/cmdline.h"

KIT_MEMORY(0, 2048);

extern "C" {
void int24_handler();
extern uint8_t int24_calls;
}

namespace {

char dta[128];
char block[64];

unsigned number(const char *w) {
    unsigned v = 0;
    while (w && *w >= '0' && *w <= '9') v = v * 10 + (unsigned)(*w++ - '0');
    return v;
}

regs call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    regs r = regs_for_call();
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    dos_call(r);
    return r;
}

uint16_t ticks() { return far_read<uint16_t>(make_far(0x40, 0x6C)); }

bool write_big(unsigned n) {
    static const char name[] = "BIG.DAT";
    regs r = call(0x3C00, 0, 0, (uint16_t)(uintptr_t)name);
    if (r.carry()) return false;
    const uint16_t handle = r.ax;
    for (unsigned k = 0; k < n; ++k) {
        for (char &c : block) c = (char)k;
        r = call(0x4000, handle, sizeof block, (uint16_t)(uintptr_t)block);
        if (r.carry() || r.ax != sizeof block) return false;
    }
    return !call(0x3E00, handle).carry();
}

void spin(unsigned n) {
    const uint16_t start = ticks();
    while ((uint16_t)(ticks() - start) < n) {}
}

void disk_resets(unsigned n) {
    for (unsigned k = 0; k < n; ++k) {
        uint32_t a = 0x0000, d = 0x0000;
        asm volatile("pushl %%ebp\n\tint $0x13\n\tpopl %%ebp" : "+a"(a), "+d"(d) : : "ebx", "ecx", "esi", "edi", "cc", "memory");
    }
}

}  // namespace

extern "C" int main() {
    cmdline args;
    const char *what = args.word();
    const bool drive = what && same(what, "DRIVE");
    const char *letter = drive ? args.word() : nullptr;
    const unsigned n = number(args.word());
    call(0x1A00, 0, 0, (uint16_t)(uintptr_t)dta);
    const farptr int24 = code_address(int24_handler);
    cli();
    write_vector(0x24, int24);
    sti();
    if (what && same(what, "WRITE")) {
        printf("writing BIG.DAT");
        const bool written = write_big(n);
        printf("\n");
        if (!written) {
            printf("BIG.DAT not written\n");
            return 1;
        }
    }
    call(0x3E00, 99);  // fails: error 6
    if (what && same(what, "SPIN")) spin(n);
    if (what && same(what, "DISK")) disk_resets(n);
    if (drive && letter) {
        // 0Eh and 19h set no error.
        const uint8_t own = (uint8_t)call(0x1900).ax;
        call(0x0E00, 0, 0, (uint16_t)(letter[0] - 'A'));
        spin(n);
        call(0x0E00, 0, 0, own);
    }
    const regs e = call(0x5900);
    const regs d = call(0x2F00);
    const regs p = call(0x5100);
    const bool int24_kept = read_vector(0x24) == int24;
    printf("error %u, DTA %s, PSP %s, INT 24h %s and %s\n", e.ax,
           d.es == _psp && d.bx == (uint16_t)(uintptr_t)dta ? "kept" : "changed", p.bx == _psp ? "kept" : "changed",
           int24_kept ? "kept" : "changed", int24_calls == 0 ? "not called" : "called");
    return 0;
}
