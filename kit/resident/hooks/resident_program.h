// A resident program as one table: its signature, its unload key, the
// second vector it hooks and what it does with the timer.  The
// installer reads it at the start, the multiplex service at the unload; each
// resident program defines its own `this_program`.
#pragma once
#include <stdint.h>
#include "kit/resident/hooks/res_hdr.h"

// What a program does with the timer vector besides its second hook.
enum class timer_hook : uint8_t {
    none,       // INT 08h is not touched
    capture,    // prev8 := the INT 08h vector (and prev8_witness, kit/resident/hooks/live_vector.h)
    direct,     // as capture, and the vector points straight at timer_entry
};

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
};

// Each resident program defines its table.
extern const resident_program this_program;
