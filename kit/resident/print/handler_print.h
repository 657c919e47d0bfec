// Text from an interrupt handler.
//
// printf decides at its first write whether standard output is a device or
// a file and buffers a file's text in 512 bytes; that choice and that buffer
// belong to the program's main line, and once a program is resident the
// buffer lies in memory it gave back.  A handler prints through one of these
// instead, with the directives of kit/resident/print/small_format.h: the text is formatted
// into its one line buffer, "\n" as CR LF, and goes out at once, a line of
// up to 64 bytes in one DOS write or one teletype loop.  A
// text with no directive goes out through handler_print or screen_print,
// which read no '%'.  All return the number of characters formatted.  All
// run compiled code and share the one line buffer, so a handler calls them
// on its private stack, which takes one activation at a time.
#pragma once

// Through DOS (function 40h) on handle 1 of whatever process is current:
// what DOS gives a resident program.  Only when DOS is free to be called.
int handler_printf(const char *fmt, ...);
int handler_print(const char *text);

// Through the BIOS (INT 10h function 0Eh, page 0) at the cursor, with no DOS
// call: for a handler that may have interrupted DOS itself.  A TAB moves to
// the next column that is a multiple of 8 (columns from 0), as the console
// device does.
int screen_printf(const char *fmt, ...);
int screen_print(const char *text);

// screen_printf when `screen`, else handler_printf: for a caller that
// chooses at run time, with one call.
int choice_printf(bool screen, const char *fmt, ...);

// Whether handle 1 of whatever process is current is the console output
// device (IOCTL 4400h: DX bit 7, a device, and bit 1, the console output);
// false when DOS refuses.  Only when DOS is free to be called.
bool stdout_is_console();
