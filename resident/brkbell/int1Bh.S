// int1Bh: brkbell's Ctrl-Break handler, entered through int1Bh_hdr.  Its
// work (int1Bh_work) runs on the private stack: the timer vector put back,
// the beep and the date line, then the break passed on to the earlier
// handler.  A second break while the first is on the private stack goes
// straight on to the earlier handler.

#include "kit/resident/entry/break_entry.inc"

        BREAK_HANDLER int1Bh, int1Bh_work, int1Bh_hdr
