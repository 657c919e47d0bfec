// hotkey15h: the hot key, entered through hotkey15h_hdr on INT 15h
// (kit/resident/popup/popup.h).  For AH = 4Fh the BIOS's keyboard
// interrupt passes the scan code in AL with the carry set; the carry
// cleared on return takes the key out of the stream.  The hot key's make
// code with exactly the shift state asked for is counted and taken out;
// everything else goes on to the previous handler with every register and
// flag as it came.

#include "kit/resident/hooks/res_hdr.h"
#include "kit/resident/popup/popup.h"

        .code16
        .section .text.hotkey15h,"ax"
        .globl hotkey15h
        .type hotkey15h, @function
hotkey15h:
        cmpb    $0x4F, %ah
        jne     pass_on
        cmpb    %cs:this_popup+POPUP_SCAN, %al
        je      shift_state
pass_on:
        ljmp    *%cs:hotkey15h_hdr+RES_HDR_PREV_OFFSET
shift_state:
        pushw   %ax
        pushw   %ds
        pushw   $0x40                   // the BIOS data area
        popw    %ds
        movb    0x17, %ah               // Shift, Ctrl, Alt
        popw    %ds
        andb    $0x0F, %ah
        testb   $0x03, %ah              // either Shift key as both
        jz      1f
        orb     $0x03, %ah
1:      cmpb    %cs:this_popup+POPUP_SHIFT, %ah
        popw    %ax                     // the flags of the compare stay
        jne     pass_on
        cmpb    $0xFF, %cs:popup_requests
        je      1f                      // 255 waiting: one more is lost, not all
        incb    %cs:popup_requests
1:      pushw   %bp
        movw    %sp, %bp
        andb    $0xFE, 6(%bp)           // the carry in the INT frame's flags: the key is taken
        popw    %bp
        iret
        .size hotkey15h, .-hotkey15h

        .section .note.GNU-stack,"",@progbits
