// REENTER: a test guest that stays resident on INT 08h, hooked directly, and
// can be armed to let one timer interrupt nest inside the handlers in front
// of it (reenter_handler.S).
#include "tests/resident/guests/stay_resident.h"

KIT_MEMORY(0, 1024);

extern "C" {
extern farptr reenter_prev;
void reenter_handler();
}

extern "C" int main() { hook_and_stay(0x08, reenter_handler, &reenter_prev); }
