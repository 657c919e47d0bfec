// INT 23h and INT 24h of our own while a break handler calls DOS, and what
// a Ctrl-Break leaves behind for the programs after it.
//
// A Ctrl-Break, as measured in DOSBox-X (tests/dosboxx/brkstep.cpp), step
// by step:
//  1. The BIOS keyboard interrupt empties the key buffer, sets the break
//     flag (0040:0071 bit 7), stores the word 0000h in the buffer and tells
//     DOS, which from then on holds a break pending, whatever the INT 1Bh
//     chain does with it.
//  2. It raises INT 1Bh with IRQ 1 still in service: the EOI comes after
//     the chain has returned.  Keys typed meanwhile, and further breaks,
//     wait in the keyboard controller, even while a handler has interrupts
//     enabled (the timer still ticks then); each later break gets a chain
//     of its own, after this one (eight breaks in a row under brkwatch: eight
//     one-second tones, one after another).  The INT 1Bh the system starts
//     with only clears the break flag.
//  3. DOS acts on its pending break at the next output to the console
//     (functions 02h, 06h, 09h, and 40h with bytes for the console device):
//     INT 23h there, with no "^C" shown; the default handler shows "^C" and
//     ends the program.  Reads, functions 0Bh, 0Ch and 2Ch, output to a file
//     and a write of no bytes leave it pending, past the end of the program
//     too.  Nothing takes it but that output, and nothing gives it back:
//     neither a Ctrl-C or 0000h word put into the buffer, nor the break
//     flag set and the system's INT 1Bh called.
//  4. The word 0000h stays in the buffer until read: DOS's functions 01h,
//     06h, 07h and 08h give it as 03h, and 01h and 08h take it for a Ctrl-C
//     ("^C" shown, INT 23h).
//  5. INT 29h, the console device's fast output, meets the pending break as
//     a console write does (INT 23h there).  The BIOS teletype (INT 10h
//     function 0Eh), IOCTL 4400h and the date (function 2Ah) leave it.
// So a break handler that calls DOS meets the pending break at its first
// console write and, under the guard below, takes it: DOS will not act on
// it any more.  A handler that keeps the break (brkwatch) wants just that,
// and also takes the word off the buffer (take_break_word below).  One that
// passes it on (brkbell) leaves both as they are, so that the program it
// interrupted is ended at its next console output, as it is with no break
// handler installed: when standard output is the console (IOCTL 4400h), its
// line goes to the screen through the BIOS teletype instead, at the cursor
// as the console shows it; when it is a file, the line goes there through
// DOS, which leaves the break pending.  With DOS busy the handler calls no
// DOS, and the break stays pending for the next console output.
//
// A break handler runs inside the keyboard interrupt, in the middle of
// whatever program the user is running.  When one of its DOS calls meets a
// pending Ctrl-C (a console write checks for one), DOS raises INT 23h right
// there; the handler that the foreground installed, or DOS's own, would end
// that program from inside the keyboard interrupt, with the break handler
// still on its private stack.  A critical error would likewise ask that
// program's INT 24h.  While the guard is on, both vectors lead to handlers
// of ours (kit/resident/break/break_guard.S): the Ctrl-C is consumed and the DOS call goes
// on, a critical error fails the call.  The old vectors are back when it
// goes off.  With DOS busy the handler will not call DOS, and the guard
// stays off.
#pragma once
#include "kit/machine/cpu.h"
#include "kit/machine/farmem.h"
#include "kit/machine/vectors.h"
#include "kit/resident/break/dos_busy.h"
#include "kit/resident/break/fixed_places.h"

extern "C" {
void guard_int23h();  // IRET: DOS resumes the call it was in
void guard_int24h();  // AL = 03h, IRET: DOS fails the call

// The vectors the guard stands in for while it is on (break_guard.cpp):
// only one handler activation at a time puts it on, so they need no room on
// the stack.
extern farptr guard_old23, guard_old24;
}

constexpr uint8_t critical_error_vector = 0x24;

// Puts the guard on, for code that knows DOS is free.  Each slot is
// exchanged with our handler's address in one instruction, so no interrupt
// sees a slot half written, or the slot and the vector kept for it apart:
// interrupts may stay as they are.  (break_guard.cpp; one copy for the
// break handler and the keyboard tail.)
void dos_guard_on();

// Whether DOS is busy (kit/resident/break/dos_busy.h); when it is not, puts
// the guard on.
bool dos_guard_on_unless_busy();

// Takes the guard off again, when `busy` (what dos_guard_on_unless_busy
// said) let it go on: each old vector back with one 32-bit store.
void dos_guard_off(bool busy);

// The guard on for the life of the object when it is made armed (the code
// will call DOS); one made unarmed does nothing.
class dos_guard {
public:
    explicit dos_guard(bool armed) : armed_(armed) {
        if (armed_) dos_guard_on();
    }
    ~dos_guard() { dos_guard_off(!armed_); }
    dos_guard(const dos_guard &) = delete;
    dos_guard &operator=(const dos_guard &) = delete;

private:
    bool armed_;
};

// The BIOS data area as the break handlers reach it: the break flag, and
// the key buffer's head and tail and where the buffer starts and ends, as
// offsets in its segment.
namespace bios_area {
constexpr uint16_t segment = 0x40;
constexpr uint16_t break_flag = 0x71, key_head = 0x1A, key_tail = 0x1C, key_start = 0x80, key_end = 0x82;
constexpr uint8_t break_bit = 0x80;  // in break_flag: set by the BIOS before INT 1Bh
}  // namespace bios_area

// Takes this Ctrl-Break from whatever comes after: the break flag cleared,
// which a real DOS kernel takes as its pending break, and the word 0000h
// that the BIOS stored for it taken off the head of its key buffer, so that
// no program reads it later (as 03h).  A word of a key typed since, or an
// empty buffer, is left alone.  Called from a break handler with interrupts
// disabled, before anything that enables them or calls DOS.
__attribute__((always_inline)) inline void take_break() {
    using namespace fixed;
    using namespace bios_area;
    constexpr uint16_t break_word = 0x0000;
    fs_at<segment>();
    and_byte<break_flag>((uint8_t)~break_bit);
    const uint16_t head = word<key_head>();
    if (head == word<key_tail>() || word_at(head) != break_word) return;
    uint16_t next = (uint16_t)(head + 2);
    if (next >= word<key_end>()) next = word<key_start>();
    set_word<key_head>(next);
}

// The break flag put aside while a handler that passes the break on calls
// DOS, so that the kernel does not take the break there (it would show
// "^C", empty the key buffer and raise INT 23h inside the handler), and put
// back after: the program in front finds it as the BIOS left it.  A break
// that sets the flag in between stays set.
__attribute__((always_inline)) inline uint8_t hide_break_flag() {
    using namespace bios_area;
    fixed::fs_at<segment>();
    const uint8_t kept = (uint8_t)(fixed::byte<break_flag>() & break_bit);
    fixed::and_byte<break_flag>((uint8_t)~break_bit);
    return kept;
}
__attribute__((always_inline)) inline void show_break_flag(uint8_t kept) {
    fixed::fs_at<bios_area::segment>();
    fixed::or_byte<bios_area::break_flag>(kept);
}
