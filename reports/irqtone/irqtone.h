// irqtone's parts, shared by the installation and the resident handler.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "kit/machine/farptr.h"

// Segment registers as saved at installation; only es and ds are filled.
struct SREGS {
    uint16_t es, cs, ss, ds;
};
// handler_entry.S loads DS and ES from these offsets.
static_assert(offsetof(SREGS, es) == 0 && offsetof(SREGS, ds) == 6, "SREGS layout");

extern "C" {
extern farptr Int73;   // the INT 73h vector found at installation; Handler calls it last
extern SREGS stSregs;  // DS and ES at installation; Handler loads them on entry

// The INT 73h handler (handler_entry.S): on the private stack it runs
// handler_steps, then passes the interrupt on through Int73.
void Handler();
// Handler's texts and tone (handler.cpp).
void handler_steps();
// One text on the screen through the BIOS teletype at the cursor, "\n" as
// CR LF and a TAB to the next tab stop (handler_entry.S).
void show(const char *text);

// The report: the free memory, then twelve registers, each taken just
// before its own line (placeinfo.S).
void PlaceInfo();
// The memory figure of the report: coreleft() + farcoreleft() (irqtone.cpp).
uint32_t ram_amount();
}
