// The installation side of a pop-up program (kit/resident/popup/popup.h).
#pragma once

// Whether the BIOS's keyboard interrupt raises INT 15h AH = 4Fh for each
// scan code: its configuration table (INT 15h AH = C0h) says so in bit 4
// of its first feature byte.
bool bios_has_key_intercept();

// For a pop-up program's program_on_install: learns where DOS keeps InDOS
// (kit/resident/break/dos_busy.h), and refuses to install, with `refusal`
// printed and exit code 3, on a BIOS without the key intercept, where the
// hot key could never be seen.
void popup_on_install(const char *refusal);

constexpr int exit_no_key_intercept = 3;
