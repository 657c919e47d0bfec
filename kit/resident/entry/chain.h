// Passing an interrupt on to a handler from compiled code.
#pragma once
#include "kit/machine/farptr.h"

extern "C" {
// Calls the interrupt handler at `handler` as an interrupt would (FLAGS
// pushed, far call); returns when its IRET comes back.  kit/chain.S.
void call_handler(farptr handler);
}
