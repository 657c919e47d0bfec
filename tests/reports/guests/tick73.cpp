// TICK73: a test guest that stays resident on INT 08h, hooked directly, and
// can be armed to raise INT 73h from inside one timer interrupt
// (tick73.S).
#include "tests/resident/guests/stay_resident.h"

KIT_MEMORY(0, 1024);

extern "C" {
extern farptr tick73_prev;
void tick73_handler();
}

extern "C" int main() { hook_and_stay(0x08, tick73_handler, &tick73_prev); }
