// The saved registers of an interrupted program, as HANDLER_ENTRY
// (kit/resident/entry/handler.inc) leaves them on the interrupted stack: the four segment
// registers, then the eight 32-bit general registers of PUSHAL, then the
// frame the interrupt itself pushed.  SS:SP points at `gs` after the entry.
//
// The offsets are defined once here, as plain numbers that the assembly
// stubs include too, and the struct is checked against them.
#pragma once

#define FRAME_GS 0
#define FRAME_FS 2
#define FRAME_ES 4
#define FRAME_DS 6
#define FRAME_EDI 8
#define FRAME_ESI 12
#define FRAME_EBP 16
#define FRAME_ESP 20  /* as PUSHAL saw it: SP before PUSHAL, upper half the interrupted one */
#define FRAME_EBX 24
#define FRAME_EDX 28
#define FRAME_ECX 32
#define FRAME_EAX 36
#define FRAME_IP 40
#define FRAME_CS 42
#define FRAME_FLAGS 44
#define FRAME_SIZE 46

#ifndef __ASSEMBLER__
#include <stdint.h>

struct __attribute__((packed)) handler_frame {
    uint16_t gs, fs, es, ds;
    uint32_t edi, esi, ebp, esp, ebx, edx, ecx, eax;
    uint16_t ip, cs, flags;  // pushed by the interrupt
};

static_assert(sizeof(handler_frame) == FRAME_SIZE, "handler frame layout");
static_assert(__builtin_offsetof(handler_frame, gs) == FRAME_GS, "handler frame layout");
static_assert(__builtin_offsetof(handler_frame, fs) == FRAME_FS, "handler frame layout");
static_assert(__builtin_offsetof(handler_frame, es) == FRAME_ES, "handler frame layout");
static_assert(__builtin_offsetof(handler_frame, ds) == FRAME_DS, "handler frame layout");
static_assert(__builtin_offsetof(handler_frame, edi) == FRAME_EDI, "handler frame layout");
static_assert(__builtin_offsetof(handler_frame, esi) == FRAME_ESI, "handler frame layout");
static_assert(__builtin_offsetof(handler_frame, ebp) == FRAME_EBP, "handler frame layout");
static_assert(__builtin_offsetof(handler_frame, esp) == FRAME_ESP, "handler frame layout");
static_assert(__builtin_offsetof(handler_frame, ebx) == FRAME_EBX, "handler frame layout");
static_assert(__builtin_offsetof(handler_frame, edx) == FRAME_EDX, "handler frame layout");
static_assert(__builtin_offsetof(handler_frame, ecx) == FRAME_ECX, "handler frame layout");
static_assert(__builtin_offsetof(handler_frame, eax) == FRAME_EAX, "handler frame layout");
static_assert(__builtin_offsetof(handler_frame, ip) == FRAME_IP, "handler frame layout");
static_assert(__builtin_offsetof(handler_frame, cs) == FRAME_CS, "handler frame layout");
static_assert(__builtin_offsetof(handler_frame, flags) == FRAME_FLAGS, "handler frame layout");
#endif
