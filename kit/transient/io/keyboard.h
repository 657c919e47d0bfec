// Keyboard input through DOS.
#pragma once

// Reads one key from standard input with DOS function 07h: no echo and no
// Ctrl-C check, so Ctrl-C arrives as 03h.  Returns the character code, 0 to
// 255; an extended key (a function or cursor key) gives 0 and then its scan
// code on the next call.
int getch();

// One whole key, for a prompt that reads a single key: getch, and for an
// extended key its scan code read with it, so that nothing of the key is
// left behind for the next program (or the command line) to read.  Returns
// the character code; 0 for an extended key.
int getkey();
