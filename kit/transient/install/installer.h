// The resident installer: the `main` of every resident program.
//
// It scans the multiplex numbers for a free one or for an earlier copy of
// the program, and then either offers to unload that copy, reports that no
// number is free, or fills the hook headers, points the vectors at them and
// stays resident.  The programs differ only in the values of their
// resident_program table.
#pragma once
#include <stdint.h>
#include "kit/machine/farmem.h"
#include "kit/resident/hooks/res_hdr.h"
#include "kit/resident/hooks/resident_program.h"

// The installer's console texts.
struct installer_messages {
    const char *prompt;     // %d multiplex number, %s signature
    const char *unloading;
    const char *success;
    const char *refused;    // after unloading, when the resident copy did not confirm the unload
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
