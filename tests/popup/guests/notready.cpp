// NOTREADY: what a DOS does with a drive that is not ready, and with the
// PSP field of function 5D0Ah's parameter list, in two lines that the
// bench must print as a real kernel does.
//
//   NOTREADY D [ANSWERS]   D a drive letter (a drive without a diskette);
//                          ANSWERS its INT 24h's, one a call, the last for
//                          every call after: F fail (the default), R retry,
//                          I ignore
//
// With an INT 24h handler of its own (int24_handler.S: it notes AX and
// DI and answers), it makes D current (function 0Eh), opens NOTREADY.TXT
// there (3Dh, a name without a drive), asks function 59h, and makes its
// own drive current again; for example, on FreeDOS with B: empty:
//   "INT 24h 1 time: AH 38 AL 01 DI 000C; open: carry, AX 0003; 59h: AX 001F\r\n"
// (BX and CH of 59h are left out: FreeDOS leaves them as they were.)
// Then it sets an extended error through 5D0Ah twice, the list's PSP field
// first its parent's PSP, then 0, each time asking function 51h for the
// current PSP and then making its own current again (50h), and what 59h
// gives after the second:
//   "5D0Ah, PSP field the parent's: current PSP the parent's; 0: 0000; 59h: AX 0006\r\n"
#include "kit/machine/cpu.h"
#include "kit/machine/regs.h"
#include "kit/machine/vectors.h"
#include "kit/transient/io/print.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "tests/resident/guests/cmdline.h"

KIT_MEMORY(0, 1024);

extern "C" {
void int24_handler();
extern uint8_t int24_calls, answers[8], answer_count;
extern uint16_t int24_ax, int24_di;
}

namespace {

regs call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    regs r = regs_for_call();
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    dos_call(r);
    return r;
}

// The list of 5D0Ah: AX, BX, CX, DX, SI, DI, DS, ES, reserved, computer, PSP.
uint16_t error_list[11];

const char *psp_name(uint16_t psp, uint16_t parent) {
    static char hex[5];
    if (psp == _psp) return "its own";
    if (psp == parent) return "the parent's";
    for (int k = 3; k >= 0; --k, psp >>= 4) hex[k] = "0123456789ABCDEF"[psp & 15];
    return hex;
}

// 5D0Ah with `field` in the list's PSP field: the current PSP after it, and
// its own current again.
uint16_t psp_after_5d0a(uint16_t field) {
    error_list[0] = 0x0006;   // invalid handle
    error_list[1] = 0x0701;   // class 7, action 1
    error_list[2] = 0x0100;   // locus 1
    error_list[10] = field;
    call(0x5D0A, 0, 0, (uint16_t)(uintptr_t)error_list);
    const uint16_t current = call(0x5100).bx;
    call(0x5000, _psp);
    return current;
}

}  // namespace

extern "C" int main() {
    cmdline args;
    const char *drive = args.word();
    if (!drive || drive[0] < 'A' || drive[0] > 'Z') {
        printf("usage: NOTREADY D (a drive letter)\n");
        return 2;
    }
    // The answers, one a call, the last for every call after: F fail, I
    // ignore, R retry.
    if (const char *a = args.word()) {
        answer_count = 0;
        for (; *a && answer_count < 8; ++a) answers[answer_count++] = *a == 'I' ? 0 : *a == 'R' ? 1 : 3;
    }
    cli();
    write_vector(0x24, code_address(int24_handler));
    sti();
    const uint8_t own_drive = (uint8_t)call(0x1900).ax;
    call(0x0E00, 0, 0, (uint16_t)(drive[0] - 'A'));
    static const char name[] = "NOTREADY.TXT";
    const regs open = call(0x3D00, 0, 0, (uint16_t)(uintptr_t)name);
    const regs error = call(0x5900);
    call(0x0E00, 0, 0, own_drive);
    printf("INT 24h %u time%s: AH %.2X AL %.2X DI %.4X; open: %s, AX %.4X; 59h: AX %.4X\n", int24_calls,
           int24_calls == 1 ? "" : "s", int24_ax >> 8, int24_ax & 0xFF, int24_di, open.carry() ? "carry" : "no carry",
           open.ax, error.ax);

    const uint16_t parent = far_read<uint16_t>(make_far(_psp, 0x16));
    const uint16_t with_parent = psp_after_5d0a(parent);
    const uint16_t with_zero = psp_after_5d0a(0);
    const uint16_t last = call(0x5900).ax;
    printf("5D0Ah, PSP field the parent's: current PSP %s; 0: %s; 59h: AX %.4X\n", psp_name(with_parent, parent),
           psp_name(with_zero, parent), last);
    return 0;
}
