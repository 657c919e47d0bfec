// IDHOLD: a resident program of the kit's own kind that does nothing but
// hold a multiplex number, under the signature "IDHOLD", so that a test can
// place the other programs at the numbers it wants: started again it finds
// itself and offers to unload ("u").  Its second hook is INT 61h, a user
// vector, behind a header whose handler passes straight on.
#include "kit/transient/install/installer.h"
#include "kit/transient/start/memory.h"
#include "kit/resident/entry/private_stack.h"

KIT_MEMORY(1024, 512);
KIT_PRIVATE_STACK_IN_PSP();

extern "C" {
res_hdr int61h_hdr = RES_HDR_INIT;
uint32_t myaddr61;
void int61h();  // idhold_pass_on.S
}

const installer_messages &program_messages = english_messages;

const resident_program this_program = {
    .signature = "IDHOLD",
    .unload_key = 'u',
    .second_vector = 0x61,
    .second_hdr = &int61h_hdr,
    .second_addr = &myaddr61,
    .second_entry = int61h,
    .timer = timer_hook::none,
    .prev8 = nullptr,
    .timer_entry = nullptr,
    .on_unload = nullptr,
};
