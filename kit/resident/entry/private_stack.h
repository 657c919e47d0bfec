// The private handler stack.
//
// A handler that runs compiled code does it on a stack of the program's own
// instead of the interrupted program's, which may be small, DOS's own or the
// BIOS's (the rule is in kit/resident/entry/handler.inc).  KIT_PRIVATE_STACK(bytes), in one
// source file of the program, places it: zeroed memory of its own, which in
// a resident program ends the resident part (toolchain/resident.ld.in), so
// that no frame of `main` or `keep` ever lies there, a handler may run on it
// from the moment the vectors are written, and its top marks how much of the
// program stays resident.  Size it from the deepest use measured on the
// bench, with a margin for interrupts taken while it is in use.  (For a
// small one in a resident program's PSP, see KIT_PRIVATE_STACK_IN_PSP.)
#pragma once
#include <stdint.h>

extern "C" {
extern int16_t mysp;       // top of the private stack: just above the first word a push writes
extern uint32_t mysp2;     // the interrupted program's ESP, all 32 bits, while on the private stack
extern int16_t myss;       // the interrupted program's SS, right after mysp2 (one lss operand)
extern uint8_t private_stack_busy;  // 1 while an activation is on the private stack
extern char private_stack[], private_stack_top[];
}

#define KIT_PRIVATE_STACK(bytes)                                                    \
    static_assert((bytes) % 4 == 0 && (bytes) >= 64, "a private stack of whole words"); \
    asm(".section .private_stack,\"aw\",@nobits\n"                                  \
        ".balign 4\n"                                                                \
        ".globl private_stack, private_stack_top\n"                                  \
        "private_stack: .skip " #bytes "\n"                                          \
        "private_stack_top:\n"                                                       \
        ".previous\n")

// KIT_PRIVATE_STACK_IN_PSP(), instead, puts a resident program's private
// stack in its own PSP, in the 160 bytes from offset 60h to the end: the
// two file control blocks and the command tail (the default transfer area)
// that DOS fills when it loads the program.  Once the start-up has run,
// nothing reads them, and DOS writes there only for file calls made while
// this program is the current one, which a resident handler's program never
// is.  The resident part then ends with the program's data.  For handlers
// whose deepest use leaves a margin within those 160 bytes.
#define KIT_PRIVATE_STACK_IN_PSP()                                                  \
    asm(".globl private_stack, private_stack_top\n"                                  \
        ".set private_stack, 0x60\n"                                                 \
        ".set private_stack_top, 0x100\n")

// KIT_PRIVATE_STACK_FROM_PSP(bytes), for a resident program whose handlers
// need more than those 160 bytes: the stack starts at offset 60h as above
// and goes on past the PSP, over the start-up's entry jump at 100h (run once,
// before anything is resident, and never again), and the resident part's
// code and data begin at its top (toolchain/resident.ld.in).  So the 160
// bytes of the PSP's tail count towards it, and the resident part grows by
// the rest only.
#define KIT_PRIVATE_STACK_FROM_PSP(bytes)                                           \
    static_assert((bytes) % 4 == 0 && (bytes) > 0x100 - 0x60, "more than the PSP's 160 bytes"); \
    asm(".globl private_stack, private_stack_top, private_stack_from_psp_top\n"      \
        ".set private_stack, 0x60\n"                                                 \
        ".set private_stack_top, 0x60 + " #bytes "\n"                                \
        ".set private_stack_from_psp_top, private_stack_top\n")

// Arms the private stack: mysp := its top.  Called before any vector points
// at a handler that uses it.
inline void arm_private_stack() { mysp = (int16_t)(uintptr_t)private_stack_top; }
