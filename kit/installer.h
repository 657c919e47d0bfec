// The resident installer: the `main` of every resident program.
//
// It scans the multiplex numbers for a free one or for an earlier copy of
// the program, and then either offers to unload that copy, reports that no
// number is free, or fills the hook headers, points the vectors at them and
// stays resident.  The programs differ only in the values of their
// resident_program table.
#pragma once
#include <stdint.h>
#include "kit/farmem.h"
#include "kit/res_hdr.h"

// The installer's console texts.
struct installer_messages {
    const char *prompt;     // %d multiplex number, %s signature
    const char *unloading;
    const char *success;
    const char *no_free_id;
    const char *report;     // %d id, %Fp new 2Dh, new second, old 2Dh, old second
};

extern const installer_messages english_messages;

// Each resident program names its texts (english_messages or its own):
//   const installer_messages &program_messages = english_messages;
// They stand apart from the resident_program table because only the
// installer reads them: the resident copy reads the table, and so keeps it
// and whatever it names.
extern const installer_messages &program_messages;

// A program that has something to do once the headers are filled, before
// any vector is written (main code), defines this; for the same reason it is
// not in the table.  Without a definition nothing runs.
__attribute__((weak)) void program_on_install();

// What a program does with the timer vector besides its second hook.
enum class timer_hook : uint8_t {
    none,       // INT 08h is not touched
    capture,    // prev8 := the INT 08h vector (and prev8_witness, kit/live_vector.h)
    direct,     // as capture, and the vector points straight at timer_entry
};

struct resident_program {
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

extern "C" {
extern farptr s;                    // the signature address an installation check returned
}

// Exit codes of a start that does not stay resident (one that does ends
// with 0 through keep).
constexpr int exit_answered = 0;        // the prompt answered: unloaded, or left resident
constexpr int exit_no_free_id = 1;
constexpr int exit_unload_refused = 2;  // the resident copy did not confirm the unload

// The installer.  Returns only when the program does not stay resident,
// with one of those exit codes.
int resident_main();
