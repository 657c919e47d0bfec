// INT 23h and INT 24h of our own while a break handler calls DOS, and what
// a Ctrl-Break leaves behind for the programs after it.
//
// A Ctrl-Break, step by step, as BRKSTEP (tests/dosboxx/brkstep.cpp) takes
// it apart on a real DOS kernel on a real PC BIOS (FreeDOS, kernels 2040
// and 2042, with FreeCOM, on QEMU's SeaBIOS) and in DOSBox-X:
//  1. The BIOS keyboard interrupt (SeaBIOS: at the key's release) empties
//     the key buffer, stores the word 0000h in it and sets the break flag
//     (0040:0071 bit 7).  DOSBox-X's BIOS also tells its DOS, which from
//     then on holds a break pending of its own.
//  2. It raises INT 1Bh with interrupts disabled and IRQ 1 still in
//     service: the EOI comes after the chain has returned.  Keys typed
//     meanwhile, and further breaks, wait in the keyboard controller, even
//     while a handler has interrupts enabled (the timer ticks then); each
//     later break gets a chain of its own, after this one, and empties the
//     key buffer again.  The INT 1Bh the system starts with is the kernel's,
//     which sets the flag, on FreeDOS; DOSBox-X's clears it.
//  3. The real kernel's pending break IS the break flag.  At a DOS call
//     that checks for a break (with BREAK ON, its state at start, almost
//     every call at its entry; with it OFF console input and output and
//     01h-0Bh: bench/dos_console.cpp has the measured list),
//     it shows "^C", clears the flag, empties the key buffer (the keys typed
//     after the break are lost) and raises INT 23h.  A flag cleared before
//     that is no break at all, and its console skips a 0000h key.
//     DOSBox-X's DOS acts on its own pending break at the next output to
//     the console (02h, 06h, 09h, 40h with bytes, INT 29h): INT 23h there,
//     with no "^C" shown; nothing else takes it (the flag, reads, 0Bh, 2Ch,
//     2Ah, IOCTL 4400h, output to a file, the BIOS teletype all leave it),
//     and its console gives the 0000h word as 03h, which 01h and 08h take
//     for a Ctrl-C.
//  4. At FreeCOM's prompt the kernel acts on the flag at once ("^C"), and
//     FreeCOM, told through its INT 23h, drops the first key typed after
//     it and starts its line anew ("echo hi" runs as "cho hi").
// So a handler that keeps the break (brkwatch) clears the flag and takes
// the word off the buffer at once (take_break below), before it calls DOS:
// a real kernel then sees nothing, at the prompt too, and no key is lost.
// DOSBox-X's own pending break it can take only by a console write of its
// own, under the guard below: its date line at the console does that; with
// DOS busy (no DOS call) or standard output a file, DOSBox-X keeps it, and
// the program in front is ended at its next console output.  No resident
// program can take that one back.  A handler that passes the break on
// (brkbell) leaves the flag and the word to the programs after it, as with
// no break handler installed: it keeps the flag out of the kernel's sight
// while it calls DOS itself (hide_break_flag below), and its line at the
// console goes through the BIOS teletype, which no DOS's break check sees.
// With DOS busy a handler calls no DOS at all.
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
