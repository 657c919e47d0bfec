// A resident program as one table: its signature, its unload key, the
// second vector it hooks, what it does with the timer, and a third hooked
// vector where it has one.  The
// installer reads it at the start, the multiplex service at the unload; each
// resident program defines its own `this_program`.
#pragma once

// The offsets of the fields that the unload (kit/resident/hooks/multiplex.S)
// reads, as plain numbers for the assembly; the struct is checked against
// them.
#define PROGRAM_SECOND_VECTOR 5
#define PROGRAM_SECOND_HDR 6
#define PROGRAM_ON_UNLOAD 27
#define PROGRAM_THIRD_VECTOR 31
#define PROGRAM_THIRD_HDR 32
#define MORE_HOOK_SIZE 9    /* one more_hook: vector, header, entry */
#define MORE_HOOK_HDR 1

#ifndef __ASSEMBLER__
#include <stdint.h>
#include "kit/resident/hooks/res_hdr.h"

// What a program does with the timer vector besides its second hook.
enum class timer_hook : uint8_t {
    none,       // INT 08h is not touched
    capture,    // prev8 := the INT 08h vector (and prev8_witness, kit/resident/hooks/live_vector.h)
    direct,     // as capture, and the vector points straight at timer_entry
};

// A hooked vector in the place of the table's third, through its own
// header.  The pop-up part has three (kit/resident/popup/popup.h): where it
// is linked it defines `more_hooks` and `more_hook_count`, and in a table
// without a third hook the installer hooks each as the third, and the
// part's own walk takes them out at the unload (kit/resident/popup/dos_work.S);
// elsewhere the two names are null (weak), and neither the table nor the
// unload of other programs carries a byte for them.
struct __attribute__((packed)) more_hook {
    uint8_t vector;
    res_hdr *hdr;
    void (*entry)();
};
extern "C" {
extern const more_hook more_hooks[] __attribute__((weak));
extern const uint8_t more_hook_count __attribute__((weak));
}

struct __attribute__((packed)) resident_program {
    const char *signature;
    uint8_t unload_key;

    // The second hooked vector, through its own header.
    uint8_t second_vector;
    res_hdr *second_hdr;
    uint32_t *second_addr;          // the far address of second_hdr, once filled
    void (*second_entry)();         // the handler's entry (it saves all registers)

    timer_hook timer;
    uint32_t *prev8;                // with capture and direct
    void (*timer_entry)();          // with direct

    void (*on_unload)();            // the program's last word at unload, or null

    // A third hooked vector, through its own header, or none (null header).
    // Installed and unloaded with the other two; not in the report line.
    uint8_t third_vector = 0;
    res_hdr *third_hdr = nullptr;
    void (*third_entry)() = nullptr;
};

static_assert(__builtin_offsetof(resident_program, second_vector) == PROGRAM_SECOND_VECTOR, "program table layout");
static_assert(__builtin_offsetof(resident_program, second_hdr) == PROGRAM_SECOND_HDR, "program table layout");
static_assert(__builtin_offsetof(resident_program, on_unload) == PROGRAM_ON_UNLOAD, "program table layout");
static_assert(__builtin_offsetof(resident_program, third_vector) == PROGRAM_THIRD_VECTOR, "program table layout");
static_assert(__builtin_offsetof(resident_program, third_hdr) == PROGRAM_THIRD_HDR, "program table layout");
static_assert(sizeof(more_hook) == MORE_HOOK_SIZE && __builtin_offsetof(more_hook, hdr) == MORE_HOOK_HDR,
              "more_hook layout");

// Each resident program defines its table.
extern const resident_program this_program;
#endif  // __ASSEMBLER__
