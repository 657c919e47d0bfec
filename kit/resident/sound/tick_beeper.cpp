#include "kit/resident/sound/tick_beeper.h"
#include "kit/resident/sound/speaker.h"

// Only the step touches these.  SoundState and TimeInSec belong to it alone;
// they live at file scope so that a test can see them by name.
extern "C" {
int16_t FlagWait = 0;
int16_t SoundState = 0;
int16_t TimeInSec = beeper_tone_seconds;
}

void tick_beeper_step() {
    if (FlagWait == 0) {
        TimeInSec = SoundState ? beeper_silence_seconds : beeper_tone_seconds;
        FlagWait = (int16_t)(TimeInSec * beeper_ticks_per_second);
        SoundState = SoundState ? 0 : 1;
        if (SoundState)
            sound(beeper_hz);
        else
            nosound();
    }
    --FlagWait;
}
