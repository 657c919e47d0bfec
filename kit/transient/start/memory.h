// A program's near heap and stack.
//
// KIT_MEMORY(heap, stack) in one source file of a program sets the sizes in
// bytes of its near heap and its stack, the two regions above .bss in the
// program's one segment.  The linker script places the stack top at
// bss end + heap + stack, the start-up code sizes the DOS memory block to it,
// and the program can read both values as _heaplen and _stklen.
#pragma once
#include <stdint.h>

extern "C" const uint16_t _heaplen;
extern "C" const uint16_t _stklen;

#define KIT_MEMORY(heap, stack)                                                     \
    static_assert((heap) % 16 == 0 && (stack) % 16 == 0, "whole paragraphs");       \
    extern "C" const uint16_t _heaplen = (heap);                                    \
    extern "C" const uint16_t _stklen = (stack);                                    \
    asm(".globl __heap_size\n.set __heap_size, " #heap "\n"                         \
        ".globl __stack_size\n.set __stack_size, " #stack "\n")

// Layout symbols from the linker script (their addresses are the values).
extern "C" char __bss_end[], __heap_start[], __heap_end[], __stack_top[];
