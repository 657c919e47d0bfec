// Waiting: delay() follows timer channel 0, sleep() the DOS time of day.
// The two keep the wait's state in statics: one wait at a time in a
// program (a handler's wait that came in the middle of the main code's own
// would throw that one's count off).
#pragma once
#include <stdint.h>

// Busy-waits about ms milliseconds (1193 timer clocks each) by following the
// count of timer channel 0.  Makes no DOS call and keeps time with interrupts
// disabled, so an interrupt handler may call it.
void delay(unsigned ms);

// Waits until the DOS time (function 2Ch) has changed its second `seconds`
// times and its hundredths have come back to where they started (at most
// 90).  That relies on the time of day advancing, that is on the timer tick
// being serviced while it polls; inside an interrupt handler it may not be.
// So the wait also ends once channel 0 has counted seconds + 1 seconds: it
// never hangs, whatever the DOS time does.
void sleep(unsigned seconds);

// Follows timer channel 0 from the moment it is made: elapsed_clocks() adds
// up the clocks that passed between successive readings.  It must be read
// more often than once a pass of the channel (27 ms with the BIOS's
// setting), or whole passes go uncounted.
class timer_watch {
public:
    timer_watch();
    uint32_t elapsed_clocks();  // since construction, read now
private:
    uint8_t shift_;   // the channel's steps per clock, as a shift
    uint16_t last_;   // the last reading
    uint32_t steps_;  // the steps counted since construction
};
