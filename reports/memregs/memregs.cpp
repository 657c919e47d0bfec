// memregs: clears the screen, reports the BIOS memory size, the free memory
// and eight registers, then sounds the tick beeper on INT 08h (2000 Hz for
// about 2 seconds, 4 seconds of silence, over and over) until a key is
// pressed.  Then it puts INT 08h back, silences the speaker and ends with
// exit code 0.
//
// Every way out puts INT 08h back and silences the speaker (kit/transient/start/way_out.h):
// DOS may end the program on a Ctrl-C or Ctrl-Break that it meets in the
// console output after the hook.  The key read itself does not check for
// Ctrl-C; there it is an ordinary key.
#include "reports/memregs/memregs.h"
#include "kit/transient/io/console.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "kit/resident/entry/private_stack.h"
#include "kit/resident/sound/speaker.h"
#include "kit/resident/sound/tick_beeper.h"
#include "kit/machine/vectors.h"
#include "kit/transient/start/way_out.h"

KIT_MEMORY(0, 16384);
// A phase-change tick: the saved registers, the previous handlers of the
// chain, then the step and sound(): 54 bytes at the deepest on the bench
// with tickhorn in the chain (the figures target, tests/figures);
// the rest is for the unknown handlers further down the chain, which run on
// this stack too.
KIT_PRIVATE_STACK(512);

extern "C" {
farptr Int08old;
}

namespace {

// Returns what its print returns: as the result it is still in AX when
// Registers takes AX, past the stack check's exit hook, whose arguments go
// in registers (-mregparm=3).
int Memor() {
    const int16_t biosmem = (int16_t)biosmemory();
    const int16_t dosmem = (int16_t)(coreleft() >> 10);  // whole kilobytes, rounded down
    return printf("MEMORY SIZE REPORT:\nin BIOS - %d Kb ;\nfree for allocation - %d Kb\n\n", biosmem, dosmem);
}

}  // namespace

extern "C" int main() {
    clrscr();
    Memor();
    Registers();
    Int08old = getvect(timer_vector);
    arm_private_stack();
    if (restore_at_exit(timer_vector, Int08old)) setvect(timer_vector, code_address(Int08new));
    // The beeper's constants: the silence, the tone's pitch and length.
    printf("\nMode : sleep=%d sec; bazz (%d hz)=%d sec\nPress any key to exit ...", beeper_silence_seconds,
           beeper_hz, beeper_tone_seconds);
    getkey();
    setvect(timer_vector, Int08old);
    nosound();
    return 0;
}
