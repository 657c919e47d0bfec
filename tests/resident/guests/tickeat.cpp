// TICKEAT: a test guest that stays resident on INT 08h, hooked directly, and
// swallows every tick: it acknowledges the interrupt controller and returns,
// so the BIOS tick count, and with it the DOS time, stands still.
#include "tests/resident/guests/stay_resident.h"

KIT_MEMORY(0, 1024);

extern "C" void tickeat_handler();  // tickeat_handler.S

extern "C" int main() { hook_and_stay(0x08, tickeat_handler); }
