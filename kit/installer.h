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
#include "kit/resident_program.h"

// The installer's console texts.
struct installer_messages {
    const char *prompt;     // %d multiplex number, %s signature
    const char *unloading;
    const char *success;
    const char *no_free_id;
    const char *report;     // %d id, %Fp new 2Dh, new second, old 2Dh, old second
};

extern const installer_messages english_messages;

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
