// int8h: brkwatch's timer handler, written straight into the INT 08h vector
// (no hook header) while brkwatch is Armed.  On every tick it writes the far
// addresses of its two hook headers into the INT 2Dh and INT 1Bh slots
// again, each as one 32-bit store, whatever they hold, so that brkwatch stays
// first in both chains; then the tick goes on to prev8.  It runs on the
// interrupted stack and uses no compiled code.  Interrupts are enabled
// around the two writes: the timer interrupt is still in service at the
// controller until the previous handler acknowledges it, so no tick enters
// here again before it has gone on.
//
// The first break disarms it for good: int23h_work points int8h_way at
// int8h_pass, so that a program which saved the INT 08h vector while
// brkwatch was Armed and puts it back at its end only puts back a handler
// that passes the tick on.  The way is a near jump through memory, which
// leaves every register and the flags as the tick left them and pushes
// nothing.

        .code16
        .section .text.int8h,"ax"
        .globl int8h, int8h_armed, int8h_pass
        .type int8h, @function
int8h:
        jmpw    *%cs:int8h_way
int8h_armed:
        pushw   %ds
        pushl   %eax
        ldsw    %cs:vector_table, %ax   // DS := 0000 in one instruction, the flags as they came
        sti
        movl    %cs:myaddr2d, %eax
        movl    %eax, 4*0x2D
        movl    %cs:myaddr23, %eax
        movl    %eax, 4*0x1B
        cli
        popl    %eax
        popw    %ds
int8h_pass:
        // Every register and the flags as the tick left them: the previous
        // handler continues as if entered from the vector, and its IRET
        // returns to the interrupted program.
        ljmp    *%cs:prev8
        .size int8h, .-int8h

        .section .data.int8h,"aw"
        .balign 2
        .globl int8h_way
int8h_way:
        .word   int8h_armed             // int8h_pass once disarmed

        .section .rodata.int8h,"a"
        .balign 2
vector_table:
        .long   0                       // 0000:0000

        .section .note.GNU-stack,"",@progbits
