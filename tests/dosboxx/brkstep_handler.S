// BRKSTEP's handlers (brkstep.cpp).
//
// INT 1Bh takes a snapshot at each of its first eight entries: the master
// interrupt controller's in-service and request registers (read through
// OCW3), the break flag at 0040:0071, how many keyboard interrupts have
// begun, the tick count, the key buffer (how many words, the first four),
// and, once brkstep_indos points at DOS's InDOS byte, that byte and the
// critical-error flag below it.  Then it does what brkstep_options asks, in this order: calls the
// handler that had INT 1Bh before, empties the key buffer (head := tail),
// clears the break flag, waits brkstep_wait_ticks ticks with interrupts
// enabled, waits brkstep_spins rounds of 65536 loops with them disabled;
// and takes a second snapshot.
//
// INT 09h counts its entries and goes on to the BIOS, or with
// opt_drop_keys reads the byte, sends the EOI and returns: the BIOS never
// sees a key.  INT 23h counts its entries and returns with IRET.

        .code16
        .data
        .globl brkstep_options, brkstep_entries, brkstep_irq1, brkstep_int23
        .globl brkstep_old1b, brkstep_old09, brkstep_indos, brkstep_records, brkstep_wait_ticks, brkstep_spins
        .set    snapshot_size, 18       // struct snapshot in brkstep.cpp
        .set    record_size, 2 * snapshot_size
        .set    records_kept, 8
        .set    words_kept, 4
        .set    opt_chain, 1
        .set    opt_empty, 2
        .set    opt_unflag, 4
        .set    opt_wait_sti, 8
        .set    opt_wait_cli, 16
        .set    opt_drop_keys, 32
        .set    bda_break_flag, 0x71
        .set    bda_head, 0x1A
        .set    bda_tail, 0x1C
        .set    bda_ticks, 0x6C
        .set    bda_buffer_start, 0x80
        .set    bda_buffer_end, 0x82
brkstep_options:
        .byte   0
brkstep_entries:
        .byte   0
brkstep_irq1:
        .byte   0
brkstep_int23:
        .byte   0
        .balign 2
brkstep_wait_ticks:
        .word   18
brkstep_spins:
        .word   45
brkstep_old1b:
        .long   0
brkstep_old09:
        .long   0
brkstep_indos:
        .long   0
brkstep_records:
        .skip   record_size * records_kept

        .section .text.brkstep_handlers,"ax"
        .globl brkstep_int1b, brkstep_int09, brkstep_int23h

// A snapshot into CS:DI+\at; ES = 0040h.  Changes AX, BX, CX, SI.
.macro SNAPSHOT at
        movw    %cs:brkstep_indos+2, %ax
        testw   %ax, %ax
        jz      13f
        pushw   %es
        lesw    %cs:brkstep_indos, %bx
        movb    %es:(%bx), %al
        movb    %al, %cs:\at+16(%di)
        movb    %es:-1(%bx), %al
        movb    %al, %cs:\at+17(%di)
        popw    %es
13:
        movb    $0x0B, %al              // OCW3: read the in-service register
        outb    %al, $0x20
        inb     $0x20, %al
        movb    %al, %cs:\at+0(%di)
        movb    $0x0A, %al              // OCW3: back to the request register
        outb    %al, $0x20
        inb     $0x20, %al
        movb    %al, %cs:\at+1(%di)
        movb    %es:bda_break_flag, %al
        movb    %al, %cs:\at+2(%di)
        movb    %cs:brkstep_irq1, %al
        movb    %al, %cs:\at+3(%di)
        movw    %es:bda_ticks, %ax
        movw    %ax, %cs:\at+4(%di)
        movw    %es:bda_head, %bx
        xorw    %cx, %cx                // words in the buffer
        movw    %di, %si                // where the next kept word goes
10:     cmpw    %es:bda_tail, %bx
        je      12f
        cmpw    $words_kept, %cx
        jae     11f
        movw    %es:(%bx), %ax
        movw    %ax, %cs:\at+8(%si)
        addw    $2, %si
11:     incw    %cx
        addw    $2, %bx
        cmpw    %es:bda_buffer_end, %bx
        jb      10b
        movw    %es:bda_buffer_start, %bx
        jmp     10b
12:     movb    %cl, %cs:\at+6(%di)
.endm

brkstep_int1b:
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %si
        pushw   %di
        pushw   %es
        movw    $0x40, %ax
        movw    %ax, %es
        movzbw  %cs:brkstep_entries, %di
        incb    %cs:brkstep_entries
        cmpw    $records_kept, %di
        jae     done
        imulw   $record_size, %di, %di
        addw    $brkstep_records, %di
        SNAPSHOT 0
        testb   $opt_chain, %cs:brkstep_options
        jz      1f
        pushfw
        lcallw  *%cs:brkstep_old1b
1:      testb   $opt_empty, %cs:brkstep_options
        jz      2f
        movw    %es:bda_tail, %ax
        movw    %ax, %es:bda_head
2:      testb   $opt_unflag, %cs:brkstep_options
        jz      3f
        andb    $0x7F, %es:bda_break_flag
3:      testb   $opt_wait_sti, %cs:brkstep_options
        jz      4f
        movw    %es:bda_ticks, %ax
        addw    %cs:brkstep_wait_ticks, %ax
        sti
5:      cmpw    %es:bda_ticks, %ax
        jne     5b
        cli
4:      testb   $opt_wait_cli, %cs:brkstep_options
        jz      6f
        movw    %cs:brkstep_spins, %bx
7:      xorw    %cx, %cx
8:      loop    8b
        decw    %bx
        jnz     7b
6:      SNAPSHOT snapshot_size
done:
        popw    %es
        popw    %di
        popw    %si
        popw    %cx
        popw    %bx
        popw    %ax
        iret

brkstep_int09:
        incb    %cs:brkstep_irq1
        testb   $opt_drop_keys, %cs:brkstep_options
        jnz     9f
        ljmp    *%cs:brkstep_old09
9:      pushw   %ax
        inb     $0x60, %al
        movb    $0x20, %al
        outb    %al, $0x20
        popw    %ax
        iret

brkstep_int23h:
        incb    %cs:brkstep_int23
        iret

        .section .note.GNU-stack,"",@progbits
