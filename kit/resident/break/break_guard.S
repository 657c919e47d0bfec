// The handlers that stand in for INT 23h and INT 24h while a break handler
// calls DOS (kit/resident/break/break_guard.h).  Each changes nothing but what DOS reads
// from it.

        .code16
        .section .text.guard_int23h,"ax"
        .globl guard_int23h
        .type guard_int23h, @function
// Ctrl-C: returning with IRET, every register as DOS passed it, lets DOS
// go on with the function it was in.
guard_int23h:
        iret
        .size guard_int23h, .-guard_int23h

        .section .text.guard_int24h,"ax"
        .globl guard_int24h
        .type guard_int24h, @function
// Critical error: AL = 03h asks DOS to fail the call.
guard_int24h:
        movb    $0x03, %al
        iret
        .size guard_int24h, .-guard_int24h

        .section .note.GNU-stack,"",@progbits
