// int8h: brkwatch's timer handler, written straight into the INT 08h vector
// (no hook header) while brkwatch is Armed.  On every tick it writes the far
// addresses of its two hook headers into the INT 2Dh and INT 1Bh slots
// again, each as one 32-bit store, whatever they hold, so that brkwatch stays
// first in both chains; then the tick goes on to prev8.  It runs on the
// interrupted stack and uses no compiled code.  Interrupts are enabled
// around the two writes: the timer interrupt is still in service at the
// controller until the previous handler acknowledges it, so no tick enters
// here again before it has gone on.

        .code16
        .section .text.int8h,"ax"
        .globl int8h
        .type int8h, @function
int8h:
        pushw   %ds
        pushl   %eax
        movw    $0, %ax                 // MOV, not XOR: the flags stay as they came
        movw    %ax, %ds                // the vector table
        sti
        movl    %cs:myaddr2d, %eax
        movl    %eax, 4*0x2D
        movl    %cs:myaddr23, %eax
        movl    %eax, 4*0x1B
        cli
        popl    %eax
        popw    %ds
        // Every register and the flags as the tick left them: the previous
        // handler continues as if entered from the vector, and its IRET
        // returns to the interrupted program.
        ljmp    *%cs:prev8
        .size int8h, .-int8h

        .section .note.GNU-stack,"",@progbits
