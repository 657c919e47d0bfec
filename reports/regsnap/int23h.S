// int23h: regsnap's Ctrl-C handler on INT 23h while main runs, raised by
// DOS on a Ctrl-C or Ctrl-Break it meets inside a call, and once by main
// itself.  It prints the date line and sounds the tone on the private stack
// (int23h_work).  The IRET lets the program go on: DOS resumes the call it
// was in.
//
// Entered again while that work runs (a Ctrl-C that DOS sees while the
// handler prints), it returns at once: Ctrl-C held down would otherwise
// nest handlers without bound.

#include "kit/resident/entry/break_entry.inc"

        BREAK_HANDLER int23h, int23h_work
