// The private handler stack of a resident program.
//
// A handler that prints, sounds or chains does its work on a stack of the
// resident copy's own instead of the interrupted program's, which may be
// small or DOS's own.  The stack is a 512-byte block of zeroed data that
// ends the program's resident part (toolchain/resident.ld.in), so that it is
// memory of its own: no frame of `main` or `keep` ever lies there, a handler
// may run on it from the moment the vectors are written, and its top marks
// how much of the program stays resident.  The switches themselves are the
// macros of kit/handler.inc.
#pragma once
#include <stdint.h>

extern "C" {
extern int16_t mysp;       // top of the private stack: just above the first word a push writes
extern uint32_t mysp2;     // the interrupted program's ESP, all 32 bits, while on the private stack
extern int16_t myss;       // the interrupted program's SS, right after mysp2 (one lss operand)
extern uint8_t private_stack_busy;  // 1 while an activation is on the private stack
extern char private_stack[], private_stack_top[];
}

// Arms the private stack: mysp := its top.  Called before any vector points
// at a handler that uses it.
inline void arm_private_stack() { mysp = (int16_t)(uintptr_t)private_stack_top; }
