// int23h: brkwatch's Ctrl-Break handler on INT 1Bh, entered through
// int23h_hdr.  Its work (int23h_work) runs on the private stack: the timer
// vector put back, which disarms int8h, then the tone and the date line.
// The break is not passed on; a second break while an activation holds the
// private stack (the keyboard tail writing a kept line) is kept as well:
// it clears the break flag and returns.

#include "kit/resident/entry/break_entry.inc"

        BREAK_HANDLER int23h, int23h_work, keep=1
