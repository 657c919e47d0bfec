// KEYTIME: how long each of four keys took to come, by the timer, with a
// tone sounding while it is awaited.  Each round writes "mark N", starts
// timer channel 0's count and the speaker (1000 Hz), follows the BIOS key
// buffer until a key is there, silences the speaker, takes the key, writes
// "key N after MS ms" and keeps the speaker silent for a while before the
// next round.
#include "kit/resident/sound/clock.h"
#include "kit/transient/start/memory.h"
#include "kit/machine/pit.h"
#include "kit/transient/io/print.h"
#include "kit/machine/regs.h"
#include "kit/resident/sound/speaker.h"

KIT_MEMORY(0, 1024);

namespace {

constexpr unsigned rounds = 4;
constexpr unsigned tone_hz = 1000;
// The silence between two rounds.  A recording tells a silence from the
// tone's own low half periods when it is longer than a quarter more than
// one (0.625 ms at tone_hz): the code alone between nosound() and the next
// sound() left 0.64 ms built by g++ and 0.60 ms built by clang, so the
// compiler decided whether the recording saw two tones or one.  Twenty
// periods are also far longer than the holes of a tone the recording tore
// (a millisecond or less).
constexpr unsigned silence_ms = 20;

bool key_waiting() {
    regs r{};
    r.ah = 0x01;
    intcall_16(&r);
    return !(r.flags & 0x40);  // ZF: no key waiting
}

void take_key() {
    regs r{};
    r.ah = 0x00;
    intcall_16(&r);
}

}  // namespace

extern "C" int main() {
    for (unsigned n = 1; n <= rounds; ++n) {
        printf("mark %u\n", n);
        timer_watch watch;
        sound(tone_hz);
        uint32_t clocks = 0;
        // Each pass reads the channel, far more often than once a pass of it.
        do clocks = watch.elapsed_clocks();
        while (!key_waiting());
        nosound();
        take_key();
        printf("key %u after %u ms\n", n, (unsigned)(clocks / pit::clocks_per_ms));
        delay(silence_ms);
    }
    return 0;
}
