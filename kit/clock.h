// Waiting: delay() follows timer channel 0, sleep() the DOS time of day.
#pragma once

// Busy-waits about ms milliseconds (1193 timer clocks each) by following the
// count of timer channel 0.  Makes no DOS call and keeps time with interrupts
// disabled, so an interrupt handler may call it.
void delay(unsigned ms);

// Waits until the DOS time (function 2Ch) has changed its second `seconds`
// times and its hundredths have come back to where they started (at most
// 90).  Relies on the time of day advancing, that is on the timer tick being
// serviced while it polls.
void sleep(unsigned seconds);
